/*
 * Drives a loaded module three ways: renders audio through it, checks its declared identity and
 * layout against fixed expected values, and shows its editor in an X11 window, optionally
 * capturing the picture. Each path opens a ModuleHost, keeps its ModuleInstance in an inner block
 * that ends before host->Close(), and reports the problems Close lists. HostViewContainer is the
 * handle the editor attaches to, and it records the editor's size requests. HostWindowX11 owns an
 * X connection, tracks drawn areas through the Damage extension and reads pixels back. A
 * process-wide X error handler keeps errors on host connections for takeXError to collect.
 */
#include "ModuleCommands.h"

#include "WindowManagerAtoms.h"

#include <AAX_Enums.h>
#include <AAX_Errors.h>
#include <AAX_IACFViewContainer.h>
#include <AAX_UIDs.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>

#include <cerrno>
#include <map>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#undef Status   // Xlib's macro would shadow ModuleInstance::Status

namespace vorn2::testhost
{
namespace
{
    // Gives an untyped connection pointer, such as mDisplay, its Xlib type back.
    Display* asDisplay (void* d) { return static_cast<Display*> (d); }

    // Joins lines with "; " between them: {"a", "b"} gives "a; b", and no lines give an empty
    // string.
    std::string joined (const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += (text.empty() ? "" : "; ") + line;
        return text;
    }

    // Renders a four-character code as quoted text, most significant byte first, with any byte
    // outside printable ASCII shown as '?': 0x41420043 gives 'AB?C'.
    std::string fourCC (int32_t value)
    {
        std::string code;
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const char c = (char) (((uint32_t) value >> shift) & 0xFF);
            code += (c >= 0x20 && c <= 0x7E) ? c : '?';
        }
        return "'" + code + "'";
    }

    // Packs four characters the other way round, with the first character in the top byte: "abcd"
    // gives 0x61626364. The array type admits exactly four characters plus the terminator.
    constexpr int32_t code (const char (&text)[5])
    {
        return (int32_t) (((uint32_t) (uint8_t) text[0] << 24) | ((uint32_t) (uint8_t) text[1] << 16)
                          | ((uint32_t) (uint8_t) text[2] << 8) | (uint32_t) (uint8_t) text[3]);
    }

    // These are the parameter IDs the instance is expected to list, in this order, before
    // MasterBypassID; checkModuleAgainstExternalInterfaces compares against them.
    const char* const kHostOrder[] = { "FlushOn", "CompOn", "FlushSyncOn", "FlushDepth", "FlushGain", "FlushComp",
                                       "FlushAtackBias", "FlushReleaseBias", "FlushAtackAngleStart", "FlushAtackAngleEnd",
                                       "FlushReleaseAngleStart", "FlushReleaseAngleEnd", "FlushRate", "FlushRateSync",
                                       "LowMidCrossoverFreq", "MidHighCrossoverFreq", "TimeRateSync" };

    /** Whether every chunk of the state file `file` is, byte for byte, the chunk of that type in the
        instance's saved state `saved`: a state restored onto the very state it holds changes nothing,
        yet was taken. */
    bool stateHolds (const std::vector<uint8_t>& saved, const std::vector<uint8_t>& file)
    {
        // Each container is read into (type, bytes) pairs. If either fails to parse, or the file
        // holds no chunks, the answer is false.
        std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> savedChunks, fileChunks;
        std::string ignored;
        if (! readStateContainer (saved, savedChunks, ignored) || ! readStateContainer (file, fileChunks, ignored)
            || fileChunks.empty())
            return false;

        // Every file chunk must appear in the saved state with equal type and bytes; saved chunks
        // that are absent from the file do not matter.
        for (const auto& chunk : fileChunks)
            if (std::find (savedChunks.begin(), savedChunks.end(), chunk) == savedChunks.end())
                return false;
        return true;
    }
}

//==============================================================================
HostViewContainer::HostViewContainer (unsigned long window) : HostObject ("host view container", 1), mWindow (window) {}

// Offers the container as the base unknown and as both view-container versions; each answer adds
// one module reference through AnswerQuery.
acfResult HostViewContainer::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (static_cast<AAX_IACFViewContainer*> (this)), true },
        { IID_IAAXViewContainerV1, static_cast<AAX_IACFViewContainer*> (this), true },
        { IID_IAAXViewContainerV2, static_cast<AAX_IACFViewContainer_V2*> (this), true } });
}

int32_t HostViewContainer::GetType() { return AAX_eViewContainer_Type_HWND; }
// The X window ID travels in the pointer itself, widened through uintptr_t.
void* HostViewContainer::GetPtr() { return reinterpret_cast<void*> ((uintptr_t) mWindow); }
// Reports no modifier keys; a null out pointer is skipped, and the call still succeeds.
AAX_Result HostViewContainer::GetModifiers (uint32_t* o) { if (o) *o = 0; return AAX_SUCCESS; }

// Each size the editor asks for is appended, not applied: showWithModule resizes the host window
// from this list. The lock pairs with the one in Requests, which the show loop reads while the
// editor may still be asking.
AAX_Result HostViewContainer::SetViewSize (const AAX_Point& size)
{
    std::lock_guard<std::mutex> lock (mLock);
    mRequests.push_back (size);
    return AAX_SUCCESS;
}

// Parameter gestures from the editor are accepted and otherwise ignored.
AAX_Result HostViewContainer::HandleParameterMouseDown (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleParameterMouseDrag (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleParameterMouseUp (AAX_CParamID, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseDown (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseDrag (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }
AAX_Result HostViewContainer::HandleMultipleParametersMouseUp (const AAX_CParamID*, uint32_t, uint32_t) { return AAX_SUCCESS; }

// Returns a copy taken under the lock, so the caller can walk it while new requests arrive.
std::vector<AAX_Point> HostViewContainer::Requests() const
{
    std::lock_guard<std::mutex> lock (mLock);
    return mRequests;
}

//==============================================================================
ModuleRenderResult renderWithModule (const ModuleRenderJob& job, const float* const* input, float* const* output, int64_t numSamples)
{
    // Adapts in-memory channel arrays to a stream. read always supplies the full n asked for, and
    // write appends at the running written offset, so both arrays must hold numSamples frames per
    // channel.
    int64_t read = 0, written = 0;
    ModuleRenderStream stream;
    stream.read = [&] (float* const* into, int& n, std::string&)
    {
        for (int c = 0; c < job.channels; ++c)
            std::copy (input[c] + read, input[c] + read + n, into[c]);
        read += n;
        return true;
    };
    stream.write = [&] (const float* const* from, int n, std::string&)
    {
        for (int c = 0; c < job.channels; ++c)
            std::copy (from[c], from[c] + n, output[c] + written);
        written += n;
        return true;
    };
    // The stream's lambdas refer to locals of this call, which outlives every use of them.
    return renderWithModule (job, numSamples, stream);
}

// Rounds a stretch to whole blocks near 65536 frames. Block 512 gives 512 × 128 = 65536, block
// 1000 gives 1000 × 65 = 65000, and a block larger than 65536 gives one block.
int renderStretchFrames (int blockSize)
{
    return blockSize * std::max (1, 65536 / std::max (1, blockSize));
}

ModuleRenderResult renderWithModule (const ModuleRenderJob& job, int64_t numSamples, const ModuleRenderStream& stream)
{
    // fail records the message and returns the result so far, so parameters already gathered
    // travel with the error.
    ModuleRenderResult result;
    auto fail = [&result] (std::string text) { result.ok = false; result.error = std::move (text); return result; };
    // Taken before anything is opened, so startSeconds covers loading, instance set-up, state and
    // parameters.
    const auto called = std::chrono::steady_clock::now();

    if (job.channels != 1 && job.channels != 2)
        return fail ("the module has components for 1 or 2 channels only");
    if (job.blockSize < 1)
        return fail ("the block size must be at least 1");

    std::string error;
    auto host = ModuleHost::Open (job.modulePath, error);
    if (host == nullptr)
        return fail (error);

    {
        // The inner block destroys the instance before host->Close() below, whose problems are
        // then reported.
        ModuleInstance instance (*host, job.channels, job.sampleRate);
        if (instance.Status() != AAX_SUCCESS)
            return fail (instance.StatusText());
        instance.Transport().tempo = job.tempo;
        instance.Transport().playing = job.playing;

        if (job.stateIn != nullptr)
        {
            // Saving before and after the restore shows whether it changed anything. stateIgnored
            // is set only when nothing changed and the file's chunks are not already what the
            // instance held.
            std::vector<uint8_t> before, after;
            if (const AAX_Result r = saveInstanceState (instance, before); r != AAX_SUCCESS)
                return fail ("the state could not be read: " + AAX_ResultString (r));
            if (const AAX_Result r = restoreInstanceState (instance, *job.stateIn, error); r != AAX_SUCCESS)
                return fail ("the state could not be restored: " + error);
            if (const AAX_Result r = saveInstanceState (instance, after); r != AAX_SUCCESS)
                return fail ("the state could not be read: " + AAX_ResultString (r));
            // Example: a file identical to the saved state gives after == before, but stateHolds
            // is true, so it is not flagged. A file whose chunks differ yet leave the state
            // unchanged is flagged.
            result.stateIgnored = after == before && ! stateHolds (after, *job.stateIn);
        }

        // Every setting must name a listed parameter. The first unknown ID or failed set ends the
        // render before any audio is processed.
        const auto ids = instance.ParameterIDs();
        for (const auto& [id, value] : job.settings)
        {
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                return fail ("the module has no parameter '" + id + "'");
            if (const AAX_Result r = instance.SetParameter (id, value); r != AAX_SUCCESS)
                return fail ("setting '" + id + "' failed: " + AAX_ResultString (r));
        }
        if (job.bypass)
            if (const AAX_Result r = instance.SetBypass (true); r != AAX_SUCCESS)
                return fail ("the host bypass could not be turned on: " + AAX_ResultString (r));
        // Recorded after the settings and the bypass, so the reported normalized values include
        // both.
        for (const auto& id : ids)
            result.parameters.emplace_back (id, instance.NormalizedValue (id));

        // The stream is read and written a stretch of whole blocks at a time, so that a small block size
        // does not turn into as many small reads and writes.
        const int stretch = renderStretchFrames (job.blockSize);
        // One stretch of storage per channel serves every block; in and out point into it at each
        // block's offset.
        std::vector<std::vector<float>> inStorage ((size_t) job.channels, std::vector<float> ((size_t) stretch));
        std::vector<std::vector<float>> outStorage ((size_t) job.channels, std::vector<float> ((size_t) stretch));
        std::vector<float*> inStretch, outStretch;
        for (int c = 0; c < job.channels; ++c)
        {
            inStretch.push_back (inStorage[(size_t) c].data());
            outStretch.push_back (outStorage[(size_t) c].data());
        }

        std::vector<const float*> in ((size_t) job.channels);
        std::vector<float*> out ((size_t) job.channels);
        // processing sums only the time spent inside Process, not the stream reads and writes.
        std::chrono::steady_clock::duration processing {};
        result.startSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - called).count();

        // Example: numSamples 100000 with stretch 65536 asks for 65536 frames, then 34464.
        for (int64_t stretchStart = 0; stretchStart < numSamples; stretchStart += stretch)
        {
            const int asked = (int) std::min<int64_t> (stretch, numSamples - stretchStart);
            int stretchLength = asked;
            // The reader may shorten stretchLength to signal the end of input; a negative or
            // larger count is rejected.
            if (! stream.read (inStretch.data(), stretchLength, error))
                return fail (error);
            if (stretchLength < 0 || stretchLength > asked)
                return fail ("the input gave " + std::to_string (stretchLength) + " samples where " + std::to_string (asked) + " were asked for");

            // The stretch is cut into blocks of blockSize frames, and the last one may be shorter:
            // 1000 frames at block 512 give 512, then 488.
            for (int offset = 0; offset < stretchLength; offset += job.blockSize)
            {
                const int n = std::min (job.blockSize, stretchLength - offset);
                for (int c = 0; c < job.channels; ++c)
                {
                    in[(size_t) c] = inStretch[(size_t) c] + offset;
                    out[(size_t) c] = outStretch[(size_t) c] + offset;
                }

                const auto before = std::chrono::steady_clock::now();
                const AAX_Result r = instance.Process (in.data(), out.data(), n);
                processing += std::chrono::steady_clock::now() - before;
                if (r != AAX_SUCCESS)
                    return fail ("processing failed: " + AAX_ResultString (r));

                // Progress reports the absolute number of frames processed so far, across
                // stretches.
                if (job.progress)
                    job.progress (stretchStart + offset + n);
            }

            // Only the frames actually read are written back, and an empty stretch writes nothing.
            if (stretchLength > 0 && ! stream.write (outStretch.data(), stretchLength, error))
                return fail (error);
            // A short read is taken as the end of the input, after its frames have been processed
            // and written.
            if (stretchLength < asked)
                break;
        }
        result.processingSeconds = std::chrono::duration<double> (processing).count();

        // The output state is taken after processing, so it includes any change the audio made.
        if (job.wantStateOut)
            if (const AAX_Result r = saveInstanceState (instance, result.stateOut); r != AAX_SUCCESS)
                return fail ("the state could not be saved: " + AAX_ResultString (r));
    }

    // Close runs once the instance is gone; any problem it lists fails the render, even though
    // audio was already written.
    if (const auto problems = host->Close(); ! problems.empty())
        return fail (joined (problems));
    result.ok = true;
    return result;
}

//==============================================================================
int checkModuleAgainstExternalInterfaces (const std::string& modulePath, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto host = ModuleHost::Open (modulePath, error);
    // A module that cannot be opened returns 1, with the error on err; otherwise the return value
    // is the number of mismatches.
    if (host == nullptr)
    {
        err << "error: " << error << "\n";
        return 1;
    }

    int mismatches = 0;
    // Each check prints one aligned line, showing what was found only on a mismatch, and adds one
    // to the count when it fails.
    auto check = [&] (bool ok, const std::string& what, const std::string& found)
    {
        out << (ok ? "ok        " : "MISMATCH  ") << what << (ok ? std::string() : " (found " + found + ")") << "\n";
        mismatches += ok ? 0 : 1;
    };

    // The version is compared as one exact value and printed as 16 hex digits.
    acfUInt64 version = 0;
    host->Module().GetSDKVersion (&version);
    char versionText[32];
    std::snprintf (versionText, sizeof (versionText), "0x%016" PRIX64, (uint64_t) version);
    check (version == 0x00000204013449E0ull, "SDK version 0x00000204013449E0", versionText);

    const auto& collection = host->Collection();
    const auto& effect = host->Effect();
    check (collection.effects.front().first == "com.Morvenlabs.Vorn2", "effect ID com.Morvenlabs.Vorn2", collection.effects.front().first);
    check (effect.names == std::vector<std::string> { "Vorn2" }, "effect name Vorn2", joined (effect.names));
    check (collection.manufacturerName == "Morvenlabs", "manufacturer Morvenlabs", collection.manufacturerName);
    check (collection.packageNames == std::vector<std::string> { "Vorn2", "Vorn2" }, "package name Vorn2 (twice)", joined (collection.packageNames));
    check (collection.packageVersion == 0x10200u, "package version 0x10200", std::to_string (collection.packageVersion));
    check (effect.categories == (uint32_t) AAX_ePlugInCategory_Dynamics, "category dynamics", std::to_string (effect.categories));
    // Both creation procedures must be registered exactly once; otherwise the count of all
    // procedures is shown.
    check (effect.procPtrs.count (kAAX_ProcPtrID_Create_EffectParameters) == 1 && effect.procPtrs.count (kAAX_ProcPtrID_Create_EffectGUI) == 1,
           "create procedures for the effect parameters and the GUI", std::to_string (effect.procPtrs.size()) + " procedures");
    check (effect.components.size() == 2, "two components", std::to_string (effect.components.size()));

    // There is one component per channel layout, each with its own native plug-in code. A layout
    // with no component is reported, and its remaining checks are skipped.
    struct Expected { int channels; const char* name; int32_t nativeID; };
    for (const Expected& e : { Expected { 1, "mono", code ("jcbb") }, Expected { 2, "stereo", code ("jccc") } })
    {
        const FakeComponentDescriptor* component = host->ComponentFor (e.channels);
        check (component != nullptr, std::string (e.name) + " in and out component", "none");
        if (component == nullptr)
            continue;
        const auto& p = component->processProcs.front().properties;
        auto value = [&p] (int32_t id) { const auto f = p.find (id); return f != p.end() ? f->second : (int32_t) 0x7FFFFFFF; };
        check (value (AAX_eProperty_ManufacturerID) == code ("MLQ1"), std::string (e.name) + ": manufacturer code 'MLQ1'", fourCC (value (AAX_eProperty_ManufacturerID)));
        check (value (AAX_eProperty_ProductID) == code ("vrn2"), std::string (e.name) + ": product code 'vrn2'", fourCC (value (AAX_eProperty_ProductID)));
        check (value (AAX_eProperty_PlugInID_Native) == e.nativeID, std::string (e.name) + ": plug-in ID " + fourCC (e.nativeID), fourCC (value (AAX_eProperty_PlugInID_Native)));
        bool bypassPort = false;
        // Any one field of kind "data-in port" at index 3 with detail 4 satisfies the check.
        for (const auto& field : component->fields)
            bypassPort |= field.kind == "data-in port" && field.index == 3 && field.detail == 4;
        check (bypassPort, std::string (e.name) + ": 4-byte bypass data port at field 3", "none");
    }

    {
        // A stereo instance at 48 kHz, held in its own block so that it is destroyed before the
        // live-object count and Close.
        ModuleInstance instance (*host, 2, 48000.0);
        check (instance.Status() == AAX_SUCCESS, "an instance initialises", instance.StatusText());
        std::vector<std::string> expected (std::begin (kHostOrder), std::end (kHostOrder));
        expected.push_back ("MasterBypassID");
        // The comparison is exact: the IDs of kHostOrder in that order, then MasterBypassID last.
        check (instance.ParameterIDs() == expected, "17 parameters in host order, then the host bypass", joined (instance.ParameterIDs()));
        // Outputs start at 0, so a chunk query that sets nothing shows as a mismatch.
        AAX_CTypeID first = 0, second = 0;
        int32_t chunks = 0;
        instance.Effect().GetNumberOfChunks (&chunks);
        instance.Effect().GetChunkIDFromIndex (0, &first);
        instance.Effect().GetChunkIDFromIndex (1, &second);
        check (chunks == 2 && first == kControlsChunkType && second == kProcessorChunkType, "chunks 'elck' then 'juce'",
               std::to_string (chunks) + " chunks " + fourCC ((int32_t) first) + " " + fourCC ((int32_t) second));
    }

    // Objects still alive once the instance is gone are reported before Close.
    const int live = host->LiveObjects();
    check (live == 0, "no live objects before shut-down", std::to_string (live));
    const auto problems = host->Close();
    check (problems.empty(), "clean shut-down, no host reference outstanding", joined (problems));
    return mismatches;
}

//==============================================================================
namespace
{
    // Xlib's own handlers print a dump of the failed request and exit; the module's framework installs
    // none of its own inside a host. The host's handlers keep errors on the host's own connections for
    // the call that caused them. An error on the module's connection is reported in one line and
    // passed over, as the framework does in an application of its own: the framework meets such errors
    // in ordinary races (the window that has the focus belongs to another program and is gone before
    // the framework asks about it) and copes with the failed request. A lost connection ends the
    // process with one line.
    std::mutex xErrorsLock;
    std::map<Display*, std::string> xErrors;   // the host's connections, with the first error not yet collected

    // The handler that was in place before keepXError, or null when that was Xlib's default;
    // keepXError forwards errors on other connections to it.
    XErrorHandler earlierXErrorHandler = nullptr;

    // Builds one line from the error code's text and the request's name. The name is looked up in
    // the XRequest database, with the request number as the fallback.
    std::string describeXError (Display* display, const XErrorEvent& event)
    {
        char text[160] = {};
        XGetErrorText (display, event.error_code, text, sizeof (text));
        char number[16], request[80] = {};
        std::snprintf (number, sizeof (number), "%d", (int) event.request_code);
        XGetErrorDatabaseText (display, "XRequest", number, number, request, sizeof (request));
        return std::string ("X error ") + text + " in request " + request;
    }

    // Errors on a registered host connection are kept (only the first until takeXError collects
    // it), and 0 is returned so Xlib carries on.
    int keepXError (Display* display, XErrorEvent* event)
    {
        const auto text = describeXError (display, *event);
        {
            const std::lock_guard<std::mutex> lock (xErrorsLock);
            if (const auto found = xErrors.find (display); found != xErrors.end())
            {
                if (found->second.empty())
                    found->second = text;
                return 0;
            }
        }
        // A handler installed before ours (a test program's, which records every error) gets the
        // plug-in's errors.
        if (earlierXErrorHandler != nullptr)
            return earlierXErrorHandler (display, event);
        // Nothing else records this error, so it is printed, and the module is left to cope with
        // the failed request.
        std::fprintf (stderr, "%s: %s (on the plug-in's connection; passed over)\n", program_invocation_short_name, text.c_str());
        return 0;
    }

    // _exit ends the process at once, without exit handlers or destructors that might use the lost
    // connection.
    int lostXConnection (Display*)
    {
        std::fprintf (stderr, "%s: lost the connection to the X display\n", program_invocation_short_name);
        _exit (1);
    }

    void watchXErrors (Display* display)
    {
        // The handlers are process-wide, so they are installed once, however many host windows
        // open connections.
        static std::once_flag installed;
        std::call_once (installed, []
        {
            // Xlib answers its own handler (which ends the process) when none was set.
            const auto earlier = XSetErrorHandler (nullptr);
            // Setting a null handler restores Xlib's default, which this second call returns. When
            // the handler found first equals it, nothing else was installed, and there is no one
            // to forward to.
            const auto xlibOwn = XSetErrorHandler (keepXError);
            earlierXErrorHandler = earlier == xlibOwn ? nullptr : earlier;
            XSetIOErrorHandler (lostXConnection);
        });
        const std::lock_guard<std::mutex> lock (xErrorsLock);
        // Registering the connection with empty text marks it as the host's: from here on its
        // errors are kept, not printed.
        xErrors[display].clear();
    }

    // Once the entry is erased, later errors on that display pointer take the fallback path; the
    // destructor calls this just before closing the connection.
    void forgetXErrors (Display* display)
    {
        const std::lock_guard<std::mutex> lock (xErrorsLock);
        xErrors.erase (display);
    }

    /** The first X error on the host's connection since the last call, after every request so far has
        been answered; empty when there was none. */
    std::string takeXError (Display* display)
    {
        // XSync waits until every request sent so far has been processed, so any error they raised
        // has reached keepXError before the text is read.
        XSync (display, False);
        const std::lock_guard<std::mutex> lock (xErrorsLock);
        // operator[] registers the display if it was not already registered, and the exchange
        // leaves an empty slot for the next error.
        auto& text = xErrors[display];
        return std::exchange (text, std::string());
    }
}

HostWindowX11::HostWindowX11 (int width, int height, const char* title)
{
    // Opening is tried up to 20 times, 50 ms apart (about one second), for a display server that
    // is still starting. On failure mDisplay stays unset, and every method checks it.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt)
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (display == nullptr)
        return;
    mDisplay = display;
    // Registered before any request on the connection, so errors from setting up the window are
    // kept for it.
    watchXErrors (display);

    // The framework inside the module takes the window-manager atoms as given; a bare X server lacks
    // them until someone makes them, and forgets them when its last client goes.
    static const vorn2::x11::WindowManagerAtoms windowManagerAtoms;

    // Sizes below 1 become 1, since X rejects zero-sized windows.
    mWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) std::max (width, 1),
                                   (unsigned) std::max (height, 1), 0, 0, 0);
    XStoreName (display, mWindow, title);
    // Asking for WM_DELETE_WINDOW makes a close from the window manager arrive as a ClientMessage,
    // which Poll turns into mClosed.
    Atom deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols (display, mWindow, &deleteAtom, 1);
    mDeleteAtom = deleteAtom;
    // ClientMessage and Damage events need no selection; StructureNotifyMask is the only one asked
    // for.
    XSelectInput (display, mWindow, StructureNotifyMask);

    // Redirected before it is mapped, the window and everything the module draws into it live in a
    // pixmap of the whole window, parts beyond the screen's edges included; the server still shows it.
    int eventBase = 0, errorBase = 0, major = 0, minor = 2;
    // minor goes out as the version this host asks for and comes back as the server's; version 0.2
    // or later is required before redirecting.
    if (XCompositeQueryExtension (display, &eventBase, &errorBase) && XCompositeQueryVersion (display, &major, &minor)
        && (major > 0 || minor >= 2))
    {
        XCompositeRedirectWindow (display, mWindow, CompositeRedirectAutomatic);
        // If the redirect raised an error, Capture and DrawnWhole fall back to the part of the
        // window on the screen.
        mOffScreenCopy = takeXError (display).empty();
    }

    // What the module draws is recorded, so that a picture waits for the whole window to be drawn. The
    // host window paints no background of its own, which would count as drawn.
    int damageErrorBase = 0;
    if (XDamageQueryExtension (display, &mDamageEventBase, &damageErrorBase))
    {
        XSetWindowBackgroundPixmap (display, mWindow, None);
        // Raw rectangles report every drawn area, which Poll unions into mDrawn. An error here
        // turns damage tracking off, and DrawnWhole then returns true at once.
        mDamage = XDamageCreate (display, mWindow, XDamageReportRawRectangles);
        mDrawn = XCreateRegion();
        if (! takeXError (display).empty())
            mDamage = 0;
    }

    // Mapped only after redirection and damage tracking are set up, then synced so that the window
    // exists on the server before the module attaches.
    XMapWindow (display, mWindow);
    XSync (display, False);
}

HostWindowX11::~HostWindowX11()
{
    if (mDisplay == nullptr)
        return;
    if (mDamage != 0)
        XDamageDestroy (asDisplay (mDisplay), mDamage);
    if (mDrawn != nullptr)
        XDestroyRegion (static_cast<Region> (mDrawn));
    XDestroyWindow (asDisplay (mDisplay), mWindow);
    // Syncing while the connection is still registered keeps errors from these requests out of the
    // fallback handler, before it is forgotten and closed.
    XSync (asDisplay (mDisplay), False);
    forgetXErrors (asDisplay (mDisplay));
    XCloseDisplay (asDisplay (mDisplay));
}

void HostWindowX11::Resize (int width, int height)
{
    // Sizes below 1 and a closed display are ignored.
    if (mDisplay == nullptr || width < 1 || height < 1)
        return;
    XResizeWindow (asDisplay (mDisplay), mWindow, (unsigned) width, (unsigned) height);
    XSync (asDisplay (mDisplay), False);
    // The drawn region is emptied after the resize, so DrawnWhole waits for the new size to be
    // painted again.
    if (mDrawn != nullptr)
    {
        XDestroyRegion (static_cast<Region> (mDrawn));
        mDrawn = XCreateRegion();
    }
}

unsigned int HostWindowX11::Children() const
{
    if (mDisplay == nullptr)
        return 0;
    // Synced first so that windows the module created are known to the server. The result counts
    // direct children only, and 0 on failure.
    XSync (asDisplay (mDisplay), False);
    ::Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    if (XQueryTree (asDisplay (mDisplay), mWindow, &root, &parent, &list, &count) == 0)
        return 0;
    if (list != nullptr)
        XFree (list);
    return count;
}

bool HostWindowX11::Poll()
{
    if (mDisplay == nullptr)
        return false;
    // Drains every pending event without blocking. A close request is sticky: once seen, Poll
    // keeps returning false.
    while (XPending (asDisplay (mDisplay)) > 0)
    {
        XEvent event;
        XNextEvent (asDisplay (mDisplay), &event);
        if (event.type == ClientMessage && (unsigned long) event.xclient.data.l[0] == mDeleteAtom)
            mClosed = true;
        // Damage notifications carry their event type offset by the extension's event base.
        if (mDamage != 0 && mDrawn != nullptr && event.type == mDamageEventBase + XDamageNotify)
        {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&> (event);
            XRectangle area = damage.area;
            XUnionRectWithRegion (&area, static_cast<Region> (mDrawn), static_cast<Region> (mDrawn));
        }
    }
    return ! mClosed;
}

bool HostWindowX11::DrawnWhole() const
{
    // With no display or no damage tracking there is nothing to wait for, so the window counts as
    // drawn.
    if (mDisplay == nullptr || mDamage == 0 || mDrawn == nullptr)
        return true;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (asDisplay (mDisplay), mWindow, &attributes) == 0)
        return true;

    // Without an off-screen copy, what lies beyond the screen is never drawn: only the rest can be.
    int left = 0, top = 0, right = attributes.width, bottom = attributes.height;
    // Example: a window 500 wide at x = -100 on a 1920-wide screen is checked over columns 100 to
    // 500 of its own coordinates.
    if (! mOffScreenCopy)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (asDisplay (mDisplay), mWindow, attributes.root, 0, 0, &x, &y, &child);
        left = std::max (left, -x);
        top = std::max (top, -y);
        right = std::min (right, WidthOfScreen (attributes.screen) - x);
        bottom = std::min (bottom, HeightOfScreen (attributes.screen) - y);
    }
    // A window lying wholly off screen leaves an empty rectangle and counts as drawn; otherwise
    // the rectangle must lie entirely inside mDrawn.
    return right <= left || bottom <= top
        || XRectInRegion (static_cast<Region> (mDrawn), left, top, (unsigned) (right - left), (unsigned) (bottom - top)) == RectangleIn;
}

std::vector<uint32_t> HostWindowX11::Capture (int& width, int& height, std::string& error) const
{
    // On every failure, width and height are 0, the pixels are empty and error is set.
    width = height = 0;
    if (mDisplay == nullptr)
    {
        error = "no X display";
        return {};
    }
    auto* display = asDisplay (mDisplay);
    takeXError (display);   // an earlier error is not this capture's

    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, mWindow, &attributes) == 0)
    {
        error = "the window's size cannot be read";
        return {};
    }

    // A redirected window is read from the server's pixmap of all of it, whatever the screen shows;
    // without one only what lies on the screen can be read, and a window reaching past it not whole.
    if (! mOffScreenCopy)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates (display, mWindow, attributes.root, 0, 0, &x, &y, &child);
        const auto* screen = attributes.screen;
        if (x < 0 || y < 0 || x + attributes.width > WidthOfScreen (screen) || y + attributes.height > HeightOfScreen (screen))
        {
            error = "the window (" + std::to_string (attributes.width) + " x " + std::to_string (attributes.height)
                  + ") reaches past the screen (" + std::to_string (WidthOfScreen (screen)) + " x "
                  + std::to_string (HeightOfScreen (screen)) + ") and the X server offers no Composite extension to read it whole";
            return {};
        }
    }
    // AllPlanes with ZPixmap returns each pixel whole, to be read below with XGetPixel.
    XImage* image = XGetImage (display, mWindow, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    // In the message, an error raised by XGetImage takes precedence over a null image.
    if (const auto problem = takeXError (display); ! problem.empty() || image == nullptr)
    {
        if (image != nullptr)
            XDestroyImage (image);
        error = problem.empty() ? std::string ("the X server handed out no picture") : problem;
        return {};
    }

    width = attributes.width;
    height = attributes.height;
    std::vector<uint32_t> pixels ((size_t) width * (size_t) height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long p = XGetPixel (image, x, y);
            // Each channel is scaled from its mask to 0..255. With red mask 0xFF0000, p & mask =
            // 0x800000 gives 0x800000 × 255 / 0xFF0000 = 128; the max keeps a zero mask from
            // dividing by zero.
            const auto r = (uint32_t) ((p & image->red_mask) * 255 / std::max<unsigned long> (image->red_mask, 1));
            const auto g = (uint32_t) ((p & image->green_mask) * 255 / std::max<unsigned long> (image->green_mask, 1));
            const auto b = (uint32_t) ((p & image->blue_mask) * 255 / std::max<unsigned long> (image->blue_mask, 1));
            // Pixels are packed row by row as opaque 0xAARRGGBB.
            pixels[(size_t) y * (size_t) width + (size_t) x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    XDestroyImage (image);
    return pixels;
}

//==============================================================================
ModuleShowResult showWithModule (const ModuleShowJob& job)
{
    ModuleShowResult result;
    auto fail = [&result] (std::string text) { result.ok = false; result.error = std::move (text); return result; };

    // The window opens at a placeholder 400 × 300 and is resized to the editor's size once that is
    // known.
    HostWindowX11 window (400, 300, "Vorn2");
    if (! window.IsOpen())
        return fail ("cannot open the X display (is DISPLAY set?)");

    std::string error;
    auto host = ModuleHost::Open (job.modulePath, error);
    if (host == nullptr)
        return fail (error);

    // Declared outside the instance's block, the container outlives the instance and the host's
    // Close, so its references can be counted at the end.
    HostViewContainer container (window.WindowID());
    std::string captureError;
    {
        // Always a stereo instance. Unlike in rendering, the settings here are not checked against
        // the parameter list.
        ModuleInstance instance (*host, 2, job.sampleRate);
        if (instance.Status() != AAX_SUCCESS)
            return fail (instance.StatusText());
        for (const auto& [id, value] : job.settings)
            if (const AAX_Result r = instance.SetParameter (id, value); r != AAX_SUCCESS)
                return fail ("setting '" + id + "' failed: " + AAX_ResultString (r));

        // The audio runs in real time on its own thread while the window shows.
        std::atomic<bool> running { true };
        // No return lies between starting this thread and joining it. The thread uses instance and
        // job, and destroying a joinable std::thread ends the process.
        std::thread audio ([&]
        {
            const int block = 512;
            std::vector<float> silence ((size_t) block, 0.0f);
            std::vector<float> left ((size_t) block), right ((size_t) block);
            std::vector<float> inLeft ((size_t) block), inRight ((size_t) block);
            float* out[] = { left.data(), right.data() };
            int position = 0;
            // Pacing against an absolute schedule keeps each sleep's lateness from adding up: at
            // 48000 Hz, each 512-frame block adds 10666 µs.
            auto next = std::chrono::steady_clock::now();
            while (running)
            {
                const float* in[2] = { silence.data(), silence.data() };
                // Without a loop the input is silence. A loop needs two channels of loopSamples
                // frames each.
                if (job.loop != nullptr && job.loopSamples > 0)
                {
                    for (int i = 0; i < block; ++i)
                    {
                        inLeft[(size_t) i] = job.loop[0][(position + i) % job.loopSamples];
                        inRight[(size_t) i] = job.loop[1][(position + i) % job.loopSamples];
                    }
                    in[0] = inLeft.data();
                    in[1] = inRight.data();
                    // Example: with loopSamples 1000, the position runs 0, 512, 24 and so on, so
                    // the loop repeats without a gap.
                    position = (position + block) % job.loopSamples;
                }
                instance.Process (in, out, block);
                next += std::chrono::microseconds ((int64_t) (block * 1.0e6 / job.sampleRate));
                std::this_thread::sleep_until (next);
            }
        });

        // Each step runs only if the one before succeeded, and r carries the first failure to the
        // end of the block.
        AAX_Result r = instance.OpenGUI();
        if (r == AAX_SUCCESS)
            r = instance.AttachView (container);
        AAX_Point size {};
        if (r == AAX_SUCCESS)
            r = instance.GetViewSize (size);
        if (r == AAX_SUCCESS)
        {
            result.width = (int) size.horz;
            result.height = (int) size.vert;
            window.Resize (result.width, result.height);

            // followed counts the requests already applied, so each size request resizes the
            // window once, in order.
            size_t followed = 0;
            const auto started = std::chrono::steady_clock::now();
            while (window.Poll())
            {
                const auto requests = container.Requests();   // the editor resized: the host window follows
                for (; followed < requests.size(); ++followed)
                    window.Resize ((int) requests[followed].horz, (int) requests[followed].vert);
                // A negative seconds value keeps the window up until it is closed.
                if (job.seconds >= 0.0 && std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count() >= job.seconds)
                    break;
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            if (job.capture)
            {
                // A slow first paint (a large scale, a sanitizer build) is waited for: the picture is of
                // the window drawn whole, never half of it.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
                // Waits up to 60 s while the window stays open. DrawnWhole is asked again
                // afterwards, since the wait may end on the deadline or on a close.
                while (window.Poll() && ! window.DrawnWhole() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                if (window.DrawnWhole())
                    result.pixels = window.Capture (result.pictureWidth, result.pictureHeight, captureError);
                else
                    captureError = "the window was not drawn whole within 60 s";
            }
            // The detach result replaces r, so a failed detach fails the call.
            r = instance.DetachView();
        }
        // On every path the GUI is closed and the audio stopped, whether or not the editor was
        // shown, before any failure is returned.
        instance.CloseGUI();
        running = false;
        audio.join();
        if (r != AAX_SUCCESS)
            return fail ("the window could not be shown: " + AAX_ResultString (r));
        if (job.capture && result.pixels.empty())
            return fail ("the window's picture could not be read: " + captureError);
        result.sizeRequests = container.Requests();
    }

    // The live-object count is added only when Close listed no problem of its own.
    const int live = host->LiveObjects();
    auto problems = host->Close();
    if (live != 0 && problems.empty())
        problems.push_back ("live objects before shut-down: " + std::to_string (live));
    // The library detaches, never releases, the two container interfaces it queried at the attach.
    if (container.ModuleReferences() != 2)
        problems.push_back ("the module holds " + std::to_string (container.ModuleReferences()) + " references to the view container (2 expected)");
    if (! problems.empty())
        return fail (joined (problems));
    result.ok = true;
    return result;
}
}
