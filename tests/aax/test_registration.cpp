// Module entry and registration: the outcome table of registration (result, traces with their
// priorities, the out-pointer's state) and the other exported entry points, in process and through the
// scripted test module loaded with dlopen. Every case ends with the host's books balanced.
#include <AAX_Assert.h>
#include <AAX_Errors.h>
#include <AAX_Exception.h>
#include <AAX_ICollection.h>
#include <AAX_IEffectDescriptor.h>
#include <AAX_Init.h>
#include <AAX_Trace.h>
#include <AAX_UIDs.h>
#include <CACFUnknown.h>
#include <FakeHost.h>
#include <ModuleLoader.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace vorn2::testhost;

//==============================================================================
// The description function of this test executable: whatever the running test scripts.
namespace
{
    // The scripted description for the running test. Each test sets it before AAXRegisterPlugin
    // and clears it afterwards so a later test cannot inherit it. When it is empty,
    // GetEffectDescriptions answers success without touching the collection.
    std::function<AAX_Result (AAX_ICollection*)> gDescription;
    // Reset before each registration so a table row can check whether registration reached the
    // description at all. Rows whose host has no usable factory expect zero calls.
    int gDescriptionCalls = 0;
}

// The description entry point that registration calls in this executable. It counts the call, then
// forwards to whatever the running test installed.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    ++gDescriptionCalls;
    return gDescription ? gDescription (collection) : AAX_SUCCESS;
}

namespace
{
    // Sentinel written into the out-pointer before registration and never dereferenced. Comparing
    // against it afterwards separates three cases: left alone, set to null, or set to a new
    // definition.
    IACFPluginDefinition* const kUntouched = reinterpret_cast<IACFPluginDefinition*> (0x5EED);

    // Smallest description that registers: one named descriptor added as an effect, plus a
    // manufacturer name. It answers the null-object code if the collection cannot make a
    // descriptor.
    AAX_Result describeMinimally (AAX_ICollection* collection)
    {
        auto* descriptor = collection->NewDescriptor();
        if (descriptor == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        descriptor->AddName ("Vorn2");
        collection->AddEffect ("com.Morvenlabs.Vorn2", descriptor);
        collection->SetManufacturerName ("Morvenlabs");
        return AAX_SUCCESS;
    }

    // One row of the outcome table: an optional host tweak, the description to run, the expected
    // result, whether the description runs, the out-pointer's expected state, and the exact traces
    // in order as (priority, text).
    struct Outcome
    {
        const char* name;
        std::function<void (HostConfig&)> configure;
        std::function<AAX_Result (AAX_ICollection*)> description;
        AAX_Result result;
        bool descriptionRuns;
        enum class Out { definition, null, untouched } out;
        std::vector<std::pair<int32_t, std::string>> traces;
    };

    // Lets gtest print a row by its name instead of a byte dump when a case fails.
    void PrintTo (const Outcome& o, std::ostream* os) { *os << o.name; }

    class RegistrationOutcomes : public ::testing::TestWithParam<Outcome> {};

    TEST_P (RegistrationOutcomes, AnswerTraceAndLeaveTheOutPointerAsTabled)
    {
        const Outcome& expected = GetParam();

        // Traces go to a well-behaved host; registration meets the configured one.
        HostSession tracing;
        // Support for both stem formats is set before the row's tweak, so a row changes only the
        // setting it is about.
        HostConfig config;
        config.stemFormatSupport = { { AAX_eStemFormat_Mono, 2 }, { AAX_eStemFormat_Stereo, 2 } };
        if (expected.configure)
            expected.configure (config);
        // Registration runs against this session while traces go to the tracing one. Rows with a
        // missing or null-answering factory would otherwise have no working host to record traces.
        HostSession registering (config);
        // Start-up installs the global host services that tracing goes through. Without it,
        // registration traces nothing (see WithoutStartUpWorksButTracesNothing).
        ASSERT_EQ (0, AAXStartup (tracing.HostUnknown()));

        gDescription = expected.description;
        gDescriptionCalls = 0;
        IACFPluginDefinition* definition = kUntouched;
        const AAX_Result result = AAXRegisterPlugin (registering.HostUnknown(), &definition);
        // Cleared before any expectation can fail, so a failing row does not leave its description
        // installed for later tests.
        gDescription = nullptr;

        EXPECT_EQ (expected.result, result);
        EXPECT_EQ (expected.descriptionRuns ? 1 : 0, gDescriptionCalls);
        switch (expected.out)
        {
            case Outcome::Out::definition: EXPECT_NE (nullptr, definition); EXPECT_NE (kUntouched, definition); break;
            case Outcome::Out::null:       EXPECT_EQ (nullptr, definition); break;
            case Outcome::Out::untouched:  EXPECT_EQ (kUntouched, definition); break;
        }

        const auto traces = tracing.Traces();
        // ASSERT rather than EXPECT, so the loop below never indexes past the end of the shorter
        // vector.
        ASSERT_EQ (expected.traces.size(), traces.size());
        for (size_t i = 0; i < traces.size(); ++i)
        {
            // The index is streamed into the message so a failure names which trace differs.
            EXPECT_EQ (expected.traces[i].first, traces[i].priority) << i;
            EXPECT_EQ (expected.traces[i].second, traces[i].text) << i;
        }

        // Only a handed-out definition carries a reference the caller owns. Releasing it, then
        // shutting down to drop the start-up wrapper, lets both sessions report no outstanding
        // references.
        if (expected.out == Outcome::Out::definition)
            definition->Release(); // the host's reference
        AAXShutdown (nullptr);
        EXPECT_EQ (std::vector<std::string>(), registering.OutstandingReferences());
        EXPECT_EQ (std::vector<std::string>(), tracing.OutstandingReferences());
    }

    // Expected trace when a failing result is turned into a throw. For example, checked("plug-in
    // defined error (-20700)") yields priority 0x04000000 and the text "AAX_CheckedResult -
    // throwing plug-in defined error (-20700)".
    const std::pair<int32_t, std::string> checked (const char* resultString)
    {
        return { 0x04000000, std::string ("AAX_CheckedResult - throwing ") + resultString };
    }
    // Expected trace from the registration entry's catch: priority 0x08000000 with the caught
    // message appended to a fixed prefix.
    const std::pair<int32_t, std::string> caught (const char* message)
    {
        return { 0x08000000, std::string ("AAXRegisterPlugin exception caught: ") + message };
    }

    // A returned error code is traced twice (once at the check, once at the catch) and comes back
    // unchanged. A thrown standard, library or component exception is traced once and answered as
    // -20042, while a thrown ResultError keeps its own code. Without a plug-in definition or a
    // factory the out-pointer is set to null; a factory answering null leaves it untouched.
    INSTANTIATE_TEST_SUITE_P (Table, RegistrationOutcomes, ::testing::Values (
        Outcome { "described", nullptr, describeMinimally, 0, true, Outcome::Out::definition, {} },
        Outcome { "refused with null object", nullptr, [] (AAX_ICollection*) { return AAX_Result (-20004); }, -20004, true,
                  Outcome::Out::untouched,
                  { checked ("AAX_ERROR_NULL_OBJECT (-20004)"), caught ("AAX_ERROR_NULL_OBJECT (-20004)") } },
        Outcome { "refused with a plug-in code", nullptr, [] (AAX_ICollection*) { return AAX_Result (-20700); }, -20700, true,
                  Outcome::Out::untouched,
                  { checked ("plug-in defined error (-20700)"), caught ("plug-in defined error (-20700)") } },
        Outcome { "standard exception", nullptr, [] (AAX_ICollection*) -> AAX_Result { throw std::runtime_error ("out of luck"); },
                  -20042, true, Outcome::Out::untouched, { caught ("out of luck") } },
        Outcome { "library exception", nullptr, [] (AAX_ICollection*) -> AAX_Result { throw AAX::Exception::Any ("bad", "Describe", "7"); },
                  -20042, true, Outcome::Out::untouched, { caught ("bad func:Describe line:7") } },
        Outcome { "result error thrown", nullptr, [] (AAX_ICollection*) -> AAX_Result { throw AAX::Exception::ResultError (-20046); },
                  -20046, true, Outcome::Out::untouched, { caught ("AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW (-20046)") } },
        Outcome { "component result thrown", nullptr, [] (AAX_ICollection*) -> AAX_Result { throw ACF_E_POINTER; },
                  -20042, true, Outcome::Out::untouched, { caught ("unknown") } },
        Outcome { "collection without plug-in definition", [] (HostConfig& c) { c.collectionOffersPluginDefinition = false; },
                  describeMinimally, -20004, true, Outcome::Out::null,
                  { checked ("AAX_ERROR_NULL_OBJECT (-20004)"), caught ("AAX_ERROR_NULL_OBJECT (-20004)") } },
        Outcome { "host without component factory", [] (HostConfig& c) { c.factory = HostConfig::Factory::absent; },
                  describeMinimally, -20004, false, Outcome::Out::null,
                  { checked ("AAX_ERROR_NULL_OBJECT (-20004)"), caught ("AAX_ERROR_NULL_OBJECT (-20004)") } },
        Outcome { "factory that hands out nothing", [] (HostConfig& c) { c.factory = HostConfig::Factory::answersNull; },
                  describeMinimally, -20042, false, Outcome::Out::untouched, { caught ("unknown") } }),
        [] (const ::testing::TestParamInfo<Outcome>& info) {
            // Test names may hold only letters, digits and underscores, so each other character
            // becomes '_'. For example, "refused with null object" becomes
            // "refused_with_null_object".
            std::string name = info.param.name;
            for (char& c : name)
                if (! std::isalnum ((unsigned char) c))
                    c = '_';
            return name;
        });

    TEST (Registration, WithoutStartUpWorksButTracesNothing)
    {
        HostSession session;
        // Precondition: no earlier test left a wrapper installed. Every test here that starts up
        // also shuts down.
        ASSERT_EQ (nullptr, AAX_HostServicesGlobal::Get());
        gDescription = [] (AAX_ICollection*) { return AAX_Result (-20004); };
        IACFPluginDefinition* definition = kUntouched;
        EXPECT_EQ (-20004, AAXRegisterPlugin (session.HostUnknown(), &definition));
        gDescription = nullptr;
        EXPECT_EQ (kUntouched, definition);
        // Without start-up, registration still returns the description's code and leaves the
        // out-pointer alone, but its traces reach no host.
        EXPECT_TRUE (session.Traces().empty());
        EXPECT_TRUE (session.OutstandingReferences().empty());
    }

    TEST (Registration, WrappersMadeThroughTheCollectionAreGoneWhenItReturns)
    {
        HostSession session;
        // Makes extra descriptors, a component descriptor and property maps through the collection
        // and releases none of them, so the check below depends on registration disposing of them.
        gDescription = [] (AAX_ICollection* collection) {
            auto* first = collection->NewDescriptor();
            auto* second = collection->NewDescriptor();
            EXPECT_NE (first, second);
            first->NewComponentDescriptor();
            first->NewPropertyMap();
            collection->NewPropertyMap();
            return describeMinimally (collection);
        };
        IACFPluginDefinition* definition = nullptr;
        EXPECT_EQ (0, AAXRegisterPlugin (session.HostUnknown(), &definition));
        gDescription = nullptr;
        ASSERT_NE (nullptr, definition);
        definition->Release();
        // Three descriptors: two made above and one in describeMinimally. An empty outstanding
        // list then shows every wrapper was freed when registration returned.
        EXPECT_EQ (3u, session.Created<FakeEffectDescriptor>().size());
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    //==============================================================================
    // Start-up, shut-down and the other entry points, in process.

    TEST (StartUp, KeepsTheFirstWrapperAndRemovesItForANullHost)
    {
        HostSession session;
        EXPECT_EQ (0, AAXStartup (session.HostUnknown()));
        AAX_IHostServices* first = AAX_HostServicesGlobal::Get();
        ASSERT_NE (nullptr, first);
        // A second start-up with the same host keeps the existing wrapper instead of making
        // another, as the pointer comparison and the component count confirm.
        EXPECT_EQ (0, AAXStartup (session.HostUnknown()));
        EXPECT_EQ (first, AAX_HostServicesGlobal::Get());
        EXPECT_EQ (3u, session.Created<FakeHostServices>().size()) << "one wrapper: three host-services components";

        // A null host does not fail; it removes the installed wrapper.
        EXPECT_EQ (0, AAXStartup (nullptr));
        EXPECT_EQ (nullptr, AAX_HostServicesGlobal::Get());
        EXPECT_EQ (0, AAXShutdown (nullptr));
        // After shut-down tracing still answers success, but the session records nothing.
        EXPECT_EQ (0, AAX_Trace (1, "after shut-down"));
        EXPECT_TRUE (session.Traces().empty());
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    TEST (StartUp, WithAFactoryThatHandsOutNothingThrowsAndLeavesTheGlobalAlone)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::answersNull;
        HostSession session (config);
        // In process the throw escapes AAXStartup. Through the module's exports, the same failure
        // is returned as ACF_E_UNEXPECTED (see StartUpCatchesAThrowingWrapper).
        EXPECT_THROW (AAXStartup (session.HostUnknown()), acfResult);
        EXPECT_EQ (nullptr, AAX_HostServicesGlobal::Get());
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    TEST (StartUp, WithoutAFactoryInstallsAWrapperWhoseTracesAnswerNullObject)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::absent;
        HostSession session (config);
        // Start-up succeeds without a factory; only the later trace and assertion calls show that
        // the wrapper has nothing to reach.
        EXPECT_EQ (0, AAXStartup (session.HostUnknown()));
        EXPECT_EQ (AAX_ERROR_NULL_OBJECT, AAX_Trace (1, "lost"));
        EXPECT_EQ (AAX_ERROR_NULL_OBJECT, AAX_ReportAssertion ("f", 1, "c"));
        AAXShutdown (nullptr);
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    //==============================================================================
    // The same through the exports of a loaded module.

    class ModuleExports : public ::testing::Test
    {
    protected:
        // Loads the scripted module from the build-supplied path and resolves its script setter.
        // It sets script 0, the case the Scripts table expects to describe successfully, before
        // each test.
        void SetUp() override
        {
            std::string error;
            module = LoadedModule::Load (VORN2_TEST_MODULE_PATH, error);
            ASSERT_NE (nullptr, module) << error;
            // The setter is looked up by name and cast to its known signature; ASSERT stops the
            // test if the symbol is absent.
            setScript = reinterpret_cast<void (*) (int)> (module->Symbol ("Vorn2TestModule_SetScript"));
            ASSERT_NE (nullptr, setScript);
            setScript (0);
        }
        // Resets the script and shuts the module down even when a test stops early, so the next
        // test starts from the same state.
        void TearDown() override
        {
            if (module != nullptr)
            {
                setScript (0);
                module->Shutdown (nullptr);
            }
        }

        std::unique_ptr<LoadedModule> module;
        void (*setScript) (int) = nullptr;
    };

    TEST_F (ModuleExports, ReportTheSdkVersion)
    {
        acfUInt64 version = 0;
        EXPECT_EQ (0, module->GetSDKVersion (&version));
        // The module must report exactly this version value.
        EXPECT_EQ (0x00000204013449E0ull, version);
    }

    TEST_F (ModuleExports, OfferNoClassFactoryAndNoStandAloneComponents)
    {
        // Non-null sentinel, so the test can see the export overwrite it with null.
        void* factory = reinterpret_cast<void*> (0x1);
        EXPECT_EQ (-20009, module->GetClassFactory (nullptr, AAXCompID_AAXCollection, IID_IACFComponentFactory, &factory));
        EXPECT_EQ (nullptr, factory);

        IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*> (0x1);
        // Registering components succeeds but yields no component.
        EXPECT_EQ (0, module->RegisterComponent (nullptr, 0, &component));
        EXPECT_EQ (nullptr, component);
    }

    TEST_F (ModuleExports, StartUpCatchesAThrowingWrapper)
    {
        HostConfig config;
        config.factory = HostConfig::Factory::answersNull;
        HostSession session (config);
        // The module's start-up export catches what the in-process AAXStartup lets escape, and
        // turns it into a result code.
        EXPECT_EQ (ACF_E_UNEXPECTED, module->Startup (session.HostUnknown()));
        EXPECT_EQ (0, module->Shutdown (nullptr));
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    TEST_F (ModuleExports, CountLiveObjectsFromTheCreateProcedures)
    {
        HostSession session;
        ASSERT_EQ (0, module->Startup (session.HostUnknown()));
        IACFPluginDefinition* definition = nullptr;
        ASSERT_EQ (0, module->RegisterPlugin (session.HostUnknown(), &definition));
        // The definition is released at once; the live count stays at zero, so definitions are not
        // among the counted objects.
        definition->Release();
        EXPECT_EQ (0, module->CanUnloadNow (nullptr));

        // The session's most recent collection is the one the module described into. Its single
        // effect's descriptor holds the registered procedure pointers.
        const auto effects = session.Created<FakeCollection>().back()->effects;
        ASSERT_EQ (1u, effects.size());
        void* create = effects[0].second->procPtrs.at (kAAX_ProcPtrID_Create_EffectParameters);
        ASSERT_NE (nullptr, create);
        // The create procedure is called directly as a no-argument function returning
        // IACFUnknown*; the live count rises to one.
        IACFUnknown* object = reinterpret_cast<IACFUnknown* (*)()> (create)();
        EXPECT_EQ (1, module->CanUnloadNow (nullptr));

        void* unknown = nullptr;
        ASSERT_EQ (ACF_OK, object->QueryInterface (IID_IACFUnknown, &unknown));
        // QueryInterface adds a reference to the same object, so the live count stays at one.
        EXPECT_EQ (1, module->CanUnloadNow (nullptr));
        static_cast<IACFUnknown*> (unknown)->Release();
        // Releasing the reference QueryInterface added brings the count back to zero, as this
        // expectation requires.
        EXPECT_EQ (0, module->CanUnloadNow (nullptr));

        EXPECT_EQ (0, module->Shutdown (nullptr));
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    // Script number to set in the module, expected registration result, and expected text of the
    // last trace.
    struct ModuleCase { int script; AAX_Result result; const char* lastTrace; };

    class ModuleRegistration : public ModuleExports, public ::testing::WithParamInterface<ModuleCase> {};

    TEST_P (ModuleRegistration, AnswersAsScripted)
    {
        HostSession session;
        ASSERT_EQ (0, module->Startup (session.HostUnknown()));
        // The script is chosen after start-up and before registration, so start-up itself always
        // runs with script 0.
        setScript (GetParam().script);
        IACFPluginDefinition* definition = kUntouched;
        EXPECT_EQ (GetParam().result, module->RegisterPlugin (session.HostUnknown(), &definition));
        if (GetParam().result == 0)
        {
            ASSERT_NE (kUntouched, definition);
            ASSERT_NE (nullptr, definition);
            definition->Release();
            // A successful registration leaves no traces at all.
            EXPECT_TRUE (session.Traces().empty());
        }
        else
        {
            EXPECT_EQ (kUntouched, definition);
            ASSERT_FALSE (session.Traces().empty());
            EXPECT_EQ (GetParam().lastTrace, session.Traces().back().text);
            // A failure always ends with the catch's trace, at the caught-exception priority.
            EXPECT_EQ (0x08000000, session.Traces().back().priority);
        }
        EXPECT_EQ (0, module->Shutdown (nullptr));
        EXPECT_EQ (std::vector<std::string>(), session.OutstandingReferences());
    }

    // Script 0 describes successfully; scripts 1 to 4 each fail in a different way. Only the
    // null-object and plug-in codes keep their own values; the other two failures come back as
    // -20042.
    INSTANTIATE_TEST_SUITE_P (Scripts, ModuleRegistration, ::testing::Values (
        ModuleCase { 0, 0, "" },
        ModuleCase { 1, -20004, "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)" },
        ModuleCase { 2, -20042, "AAXRegisterPlugin exception caught: scripted failure while describing" },
        ModuleCase { 3, -20042, "AAXRegisterPlugin exception caught: unknown" },
        ModuleCase { 4, -20700, "AAXRegisterPlugin exception caught: plug-in defined error (-20700)" }));
}
