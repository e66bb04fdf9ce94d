/*
 * Drives an already loaded module through the SDK version query, start-up, registration, the
 * unload query and shut-down against one HostSession, and prints each step's result. After
 * registration it prints what the module described into the most recently created fake collection.
 * At the end it lists any host object the module still references. The order of steps matters: the
 * description exists only after registration, and outstanding references are checked only after
 * shut-down. The anonymous-namespace helpers turn the raw numbers into hex, four-character codes
 * and named properties.
 */
#include "Describe.h"

#include "FakeHost.h"
#include "ModuleLoader.h"

#include <AAX_Errors.h>
#include <AAX_UIDs.h>

#include <cinttypes>
#include <cstdio>
#include <map>

namespace vorn2::testhost
{
namespace
{
    // Zero-pads to at least `digits` hex digits after "0x", and longer values print in full. For
    // example hex (255, 8) gives "0x000000FF". Thirty-two bytes hold "0x", sixteen digits and the
    // terminator with room to spare.
    std::string hex (uint64_t value, int digits)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "0x%0*" PRIX64, digits, value);
        return buffer;
    }

    // Reads the four bytes from the most significant down and quotes them as text only if every
    // byte is printable ASCII. For example 0x41424344 gives "'ABCD'". A value of 1 has a zero top
    // byte, so the whole value prints as "0x00000001".
    std::string fourCharOrHex (int32_t value)
    {
        const auto v = (uint32_t) value;
        std::string code;
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const char c = (char) ((v >> shift) & 0xFF);
            // A byte of 0x80 or above is rejected on both kinds of platform: it is negative where
            // char is signed, and above 0x7E where char is unsigned.
            if (c < 0x20 || c > 0x7E)
                return hex (v, 8);
            code += c;
        }
        return "'" + code + "'";
    }

    std::string propertyName (int32_t id)
    {
        // The table is built once on first use. Ids missing from it fall back to "property N"
        // below, so new properties still print, only without a name.
        static const std::map<int32_t, const char*> names = {
            { AAX_eProperty_ManufacturerID, "manufacturer ID" }, { AAX_eProperty_ProductID, "product ID" },
            { AAX_eProperty_PlugInID_Native, "native plug-in ID" }, { AAX_eProperty_PlugInID_AudioSuite, "AudioSuite plug-in ID" },
            { AAX_eProperty_PlugInID_TI, "TI plug-in ID" }, { AAX_eProperty_InputStemFormat, "input stem format" },
            { AAX_eProperty_OutputStemFormat, "output stem format" }, { AAX_eProperty_AudioBufferLength, "audio buffer length" },
            { AAX_eProperty_CanBypass, "can bypass" }, { AAX_eProperty_SupportsSideChainInput, "side-chain input" },
            { AAX_eProperty_SupportsSaveRestore, "save and restore" }, { AAX_eProperty_ObservesTransportState, "observes transport" },
            { AAX_eProperty_Constraint_AlwaysProcess, "always process" }, { AAX_eProperty_Constraint_MultiMonoSupport, "multi-mono" },
            { AAX_eProperty_Constraint_DoNotApplyDefaultSettings, "no default settings" },
            { AAX_eProperty_Meter_Type, "meter type" }, { AAX_eProperty_Meter_Orientation, "meter orientation" },
        };
        const auto found = names.find (id);
        return found != names.end() ? found->second : "property " + std::to_string (id);
    }

    // ID-like properties try the four-character form, stem formats are decoded by the SDK macros,
    // and every other property prints as a plain decimal number.
    std::string propertyValue (int32_t id, int32_t value)
    {
        switch (id)
        {
            case AAX_eProperty_ManufacturerID:
            case AAX_eProperty_ProductID:
            case AAX_eProperty_PlugInID_Native:
            case AAX_eProperty_PlugInID_AudioSuite:
            case AAX_eProperty_PlugInID_TI:
                return fourCharOrHex (value);
            case AAX_eProperty_InputStemFormat:
            case AAX_eProperty_OutputStemFormat:
                // Prints the raw stem value in hex, followed by the layout index and channel count
                // that the SDK macros extract from it.
                return hex ((uint32_t) value, 8) + " (index " + std::to_string (AAX_STEM_FORMAT_INDEX (value))
                     + ", " + std::to_string (AAX_STEM_FORMAT_CHANNEL_COUNT (value)) + " channels)";
            default:
                return std::to_string (value);
        }
    }

    // Traces() and Assertions() return copies taken under the session lock, so the loops walk a
    // fixed snapshot even if the module keeps tracing.
    void printTraces (const HostSession& session, std::ostream& out)
    {
        for (const auto& trace : session.Traces())
            out << "  trace [" << hex ((uint32_t) trace.priority, 8) << "] " << trace.text << "\n";
        for (const auto& a : session.Assertions())
            out << "  assertion " << a.file << ":" << a.line << " " << a.text << "\n";
    }

    // Prints effects in the order the module added them, then each effect's components in
    // AddComponent order, and finally the package-level fields.
    void printDescription (const FakeCollection& collection, std::ostream& out)
    {
        for (const auto& [effectID, effect] : collection.effects)
        {
            out << "effect: " << effectID << "\n";
            out << "  names:";
            for (const auto& name : effect->names)
                out << " \"" << name << "\"";
            // The category is the OR of every category the module added. Only the dynamics bit
            // gets a label here.
            out << "\n  category: " << hex (effect->categories, 8)
                << ((effect->categories & AAX_ePlugInCategory_Dynamics) != 0 ? " (dynamics)" : "") << "\n";
            out << "  procedures:";
            // A procedure registered with a null pointer is still listed, marked "=null", so a
            // missing entry point stays visible.
            for (const auto& [id, pointer] : effect->procPtrs)
                out << " " << id << (pointer != nullptr ? "" : "=null");
            out << "\n";
            for (const auto& resource : effect->resources)
                out << "  resource: " << resource << "\n";
            for (const auto& meter : effect->meters)
                out << "  meter: " << meter << "\n";

            int index = 0;
            for (const FakeComponentDescriptor* component : effect->components)
            {
                out << "  component " << ++index << ":\n";
                // The detail number is printed only when it is non-zero; it holds a size, type or
                // count depending on the field kind.
                for (const auto& field : component->fields)
                    out << "    field " << field.index << ": " << field.kind
                        << (field.detail != 0 ? " (" + std::to_string (field.detail) + ")" : std::string()) << "\n";
                for (const auto& proc : component->processProcs)
                {
                    // Native procedures show " null" only when their function pointer is missing.
                    // TI procedures show their symbol name instead.
                    out << "    process procedure (" << proc.kind << ")"
                        << (proc.kind == "native" ? (proc.procedure != nullptr ? "" : " null") : " " + proc.symbol) << "\n";
                    for (const auto& [id, value] : proc.properties)
                        out << "      " << propertyName (id) << ": " << propertyValue (id, value) << "\n";
                }
            }
        }
        out << "manufacturer: " << collection.manufacturerName << "\n";
        out << "package names:";
        for (const auto& name : collection.packageNames)
            out << " \"" << name << "\"";
        out << "\npackage version: " << hex (collection.packageVersion, 8) << "\n";
    }
}

int describeModule (LoadedModule& module, HostSession& session, std::ostream& out, std::ostream& err)
{
    int failure = 0;
    // Every failure sets the result to 1, but only the first failure writes an error line, so err
    // gets one clear line while out keeps the full trail.
    auto fail = [&] (const std::string& line) { if (failure == 0) err << "error: " << line << "\n"; failure = 1; };

    acfUInt64 version = 0;
    const acfResult versionResult = module.GetSDKVersion (&version);
    out << "SDK version: " << hex (version, 16) << " (result " << versionResult << ")\n";

    // A failed start-up is recorded but does not stop the run, so the later steps still report
    // what the module does.
    const acfResult startup = module.Startup (session.HostUnknown());
    out << "start-up: " << hex ((uint32_t) startup, 8) << "\n";
    if (startup != ACF_OK)
        fail ("start-up failed with " + hex ((uint32_t) startup, 8));

    IACFPluginDefinition* definition = nullptr;
    const acfResult registration = module.RegisterPlugin (session.HostUnknown(), &definition);
    out << "registration: " << AAX_ResultString (registration) << "\n";
    printTraces (session, out);
    if (registration != AAX_SUCCESS)
        fail ("registration failed: " + AAX_ResultString (registration));

    // Reads the collection only when registration succeeded. If the module created several
    // collections, the last one created is printed.
    const auto collections = session.Created<FakeCollection>();
    if (registration == AAX_SUCCESS && ! collections.empty())
        printDescription (*collections.back(), out);
    out << "plug-in definition: " << (definition != nullptr ? "handed over" : "none") << "\n";
    // The host's reference is dropped before the unload query, so a non-zero count points at
    // objects other than the handed-over definition.
    if (definition != nullptr)
        definition->Release(); // the host is done with it

    const acfResult unloadCount = module.CanUnloadNow (session.HostUnknown());
    out << "unload count: " << unloadCount << "\n";
    // Any non-zero answer counts as live objects; for example an answer of 2 fails with "module
    // still has 2 live objects".
    if (unloadCount != 0)
        fail ("module still has " + std::to_string (unloadCount) + " live objects");

    const acfResult shutdown = module.Shutdown (session.HostUnknown());
    out << "shut-down: " << hex ((uint32_t) shutdown, 8) << "\n";
    if (shutdown != ACF_OK)
        fail ("shut-down failed with " + hex ((uint32_t) shutdown, 8));

    // Checked after shut-down, so any remaining count means the module never released a host
    // object. The names are joined with ", " into a single error line.
    const auto outstanding = session.OutstandingReferences();
    if (outstanding.empty())
        out << "host references outstanding: none\n";
    else
    {
        std::string list;
        for (const auto& entry : outstanding)
            list += (list.empty() ? "" : ", ") + entry;
        out << "host references outstanding: " << list << "\n";
        fail ("module holds host references: " + list);
    }

    return failure;
}
}

// Load failures return 1 with the loader's message before any session exists. Otherwise the answer
// is whatever describeModule returns.
int runDescribe (const std::string& modulePath, std::ostream& out, std::ostream& err)
{
    using namespace vorn2::testhost;

    std::string error;
    auto module = LoadedModule::Load (modulePath, error);
    if (module == nullptr)
    {
        err << "error: " << error << "\n";
        return 1;
    }

    out << "module: " << modulePath << "\n";
    HostConfig config;
    // Mono and stereo are the entries in the stem-format table the feature object hands out. Every
    // other config field keeps its HostConfig default.
    config.stemFormatSupport = { { AAX_eStemFormat_Mono, AAX_eSupportLevel_Supported }, { AAX_eStemFormat_Stereo, AAX_eSupportLevel_Supported } };
    HostSession session (config);
    return describeModule (*module, session, out, err);
}
