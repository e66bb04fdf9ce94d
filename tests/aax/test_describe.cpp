// The describe command against the scripted test module.
#include <Describe.h>
#include <FakeHost.h>
#include <ModuleLoader.h>

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    TEST (Describe, PrintsWhatTheModuleDidAndSucceeds)
    {
        std::ostringstream out, err;
        // runDescribe takes the module path and the two streams and returns the exit status. The
        // error text goes with the failure message, so a broken load explains itself.
        EXPECT_EQ (0, runDescribe (VORN2_TEST_MODULE_PATH, out, err)) << err.str();
        EXPECT_EQ ("", err.str());
        const std::string text = out.str();
        // Each fragment is searched for anywhere in the report, so order and surrounding text are
        // free; a missing fragment prints the whole report.
        for (const char* expected : {
                 "SDK version: 0x00000204013449E0",
                 "start-up: 0x00000000",
                 "registration: AAX_SUCCESS (0)",
                 "effect: com.Morvenlabs.Vorn2",
                 "names: \"Vorn2\"",
                 "(dynamics)",
                 "AAX_ProcPtrID_Create_EffectGUI",
                 "AAX_ProcPtrID_Create_EffectParameters",
                 "field 3: data-in port (4)",
                 "native plug-in ID: 'jcbb'",
                 "native plug-in ID: 'jccc'",
                 "manufacturer ID: 'MLQ1'",
                 "product ID: 'vrn2'",
                 "input stem format: 0x00010002 (index 1, 2 channels)",
                 "manufacturer: Morvenlabs",
                 "package names: \"Vorn2\" \"Vorn2\"",
                 "package version: 0x00010200",
                 "plug-in definition: handed over",
                 "unload count: 0",
                 "shut-down: 0x00000000",
                 "host references outstanding: none" })
            EXPECT_NE (std::string::npos, text.find (expected)) << "missing: " << expected << "\n" << text;
        // A report section for component 2 and none for component 3 pins the last component number
        // the report reaches.
        EXPECT_NE (std::string::npos, text.find ("component 2:"));
        EXPECT_EQ (std::string::npos, text.find ("component 3:"));
    }

    TEST (Describe, FailsWithOneClearLineForAMissingModule)
    {
        std::ostringstream out, err;
        EXPECT_NE (0, runDescribe ("/nonexistent/Vorn2.aaxdll", out, err));
        const std::string line = err.str();
        // rfind with a start position of 0 can only match at the beginning, so this checks that
        // the message starts with this text.
        EXPECT_EQ (0u, line.rfind ("error: cannot load module /nonexistent/Vorn2.aaxdll", 0)) << line;
        // A single newline means the failure is one line, with nothing else on the error stream.
        EXPECT_EQ (1, std::count (line.begin(), line.end(), '\n'));
    }

    TEST (Describe, FailsWithOneClearLineForALibraryThatIsNoModule)
    {
        std::ostringstream out, err;
        // A shared library that loads but lacks the module entry point. Loading it must fail with
        // a message naming the missing export.
        EXPECT_NE (0, runDescribe ("libm.so.6", out, err));
        EXPECT_NE (std::string::npos, err.str().find ("lacks the export ACFGetSDKVersion")) << err.str();
    }

    TEST (Describe, ReportsARefusedRegistration)
    {
        using namespace vorn2::testhost;
        std::string error;
        auto module = LoadedModule::Load (VORN2_TEST_MODULE_PATH, error);
        ASSERT_NE (nullptr, module) << error;
        // The scripted module exports a switch; script 1 makes its registration fail with a
        // null-object error.
        auto setScript = reinterpret_cast<void (*) (int)> (module->Symbol ("Vorn2TestModule_SetScript"));
        ASSERT_NE (nullptr, setScript);
        setScript (1);
        HostSession session;
        std::ostringstream out, err;
        EXPECT_NE (0, describeModule (*module, session, out, err));
        // Set back before any check, so the module's default script is restored for later tests
        // even when an expectation below fails.
        setScript (0);
        EXPECT_EQ ("error: registration failed: AAX_ERROR_NULL_OBJECT (-20004)\n", err.str());
        EXPECT_NE (std::string::npos, out.str().find ("trace [0x08000000] AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"));
        // The report still ends with the reference balance, showing that the failed registration
        // leaves no host references behind.
        EXPECT_NE (std::string::npos, out.str().find ("host references outstanding: none"));
    }
}
