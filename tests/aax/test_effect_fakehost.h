// A small recording host for the effect-parameters, packet and GUI tests: the host's unknown for one
// instance (controller, automation delegate, the instance's effect-parameters interface for the GUI)
// and a view container. Every call the library makes is recorded in order.
#pragma once

#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFController.h"
#include "AAX_IACFEffectParameters.h"
#include "AAX_IACFViewContainer.h"
#include "AAX_IHostServices.h"
#include "AAX_Trace.h"
#include "AAX_UIDs.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace fakehost
{
    /** Reference counting for stack objects: counts, never deletes, so tests can check balance. */
    struct Counted
    {
        // Starts at zero, so a test can check that every reference the library took was given back
        // by comparing with zero. More releases than adds would show up as a negative count.
        std::atomic<int> refs { 0 };
        // Returns the count after the increment, as AddRef does. For example, the first call on a
        // fresh object returns 1.
        acfUInt32 Add()  { return (acfUInt32) ++refs; }
        // Returns the count after the decrement and never deletes the object. This is why hosts,
        // controllers and containers can live on a test's stack or as members.
        acfUInt32 Drop() { return (acfUInt32) --refs; }
    };

    /** Everything the library told the host, in order. Thread-safe. */
    struct Log
    {
        // Guards events so that Add and Take from different threads cannot interleave inside the
        // vector.
        std::mutex lock;
        std::vector<std::string> events;

        // Takes the text by value and moves it in, so a temporary built by the caller is not
        // copied a second time.
        void Add (std::string event)
        {
            std::lock_guard<std::mutex> guard (lock);
            events.push_back (std::move (event));
        }

        // Hands back everything recorded since the previous Take and leaves the log empty. Each
        // check in a test therefore sees only the events of the step it just ran.
        std::vector<std::string> Take()
        {
            std::lock_guard<std::mutex> guard (lock);
            auto taken = std::move (events);
            // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared
            // before recording resumes.
            events.clear();
            return taken;
        }
    };

    // Formats with the stream's default precision, so 0.5 becomes "0.5" and 0.6 becomes "0.6". The
    // tests' expected event strings depend on this form.
    inline std::string Number (double value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    // Records register, unregister, touch, release, request and current calls as text in the
    // shared log, and always reports a parameter as untouched. It can refuse set-value requests or
    // answer them by updating the effect.
    class AutomationDelegate : public AAX_IACFAutomationDelegate, public Counted
    {
    public:
        // Writes into the log it is given. Host passes its own log, so delegate events appear in
        // one order with any others.
        explicit AutomationDelegate (Log& l) : log (l) {}

        /** When set, a set-value request is answered at once as the host does: with an update of
            the value through the effect-parameters interface. */
        AAX_IACFEffectParameters* echoTo = nullptr;
        // When not AAX_SUCCESS, every set-value request is still logged and then answered with
        // this result, without any echo.
        AAX_Result refuseWith = AAX_SUCCESS;

        // Answers the unknown and the delegate interface with the same pointer and counts one
        // reference per successful query. Any other identifier leaves *ppOut null and adds no
        // reference.
        acfResult QueryInterface (const acfIID& iid, void** ppOut) override
        {
            *ppOut = nullptr;
            if (iid == IID_IACFUnknown || iid == IID_IAAXAutomationDelegateV1) { *ppOut = static_cast<AAX_IACFAutomationDelegate*> (this); Add(); return ACF_OK; }
            return ACF_E_NOINTERFACE;
        }
        acfUInt32 AddRef() override  { return Add(); }
        acfUInt32 Release() override { return Drop(); }

        AAX_Result RegisterParameter (AAX_CParamID id) override   { log.Add (std::string ("register ") + id); return AAX_SUCCESS; }
        AAX_Result UnregisterParameter (AAX_CParamID id) override { log.Add (std::string ("unregister ") + id); return AAX_SUCCESS; }
        AAX_Result PostTouchRequest (AAX_CParamID id) override    { log.Add (std::string ("touch ") + id); return AAX_SUCCESS; }
        AAX_Result PostReleaseRequest (AAX_CParamID id) override  { log.Add (std::string ("release ") + id); return AAX_SUCCESS; }
        // Reports every parameter as untouched, whatever touch and release requests came before.
        AAX_Result GetTouchState (AAX_CParamID, AAX_CBoolean* touched) override { *touched = 0; return AAX_SUCCESS; }

        // Logs first, so even a refused request is recorded. With echoTo set, it calls back into
        // the effect before returning, which is why a "current" event lands between "request" and
        // "release" in the gesture tests.
        AAX_Result PostSetValueRequest (AAX_CParamID id, double value) override
        {
            log.Add (std::string ("request ") + id + " " + Number (value));

            if (refuseWith != AAX_SUCCESS)
                return refuseWith;

            if (echoTo != nullptr)
                echoTo->UpdateParameterNormalizedValue (id, value, AAX_eUpdateSource_Unspecified);

            return AAX_SUCCESS;
        }

        // Records the value the effect reports after a parameter actually changed. This is the
        // event the tests look for after an update.
        AAX_Result PostCurrentValue (AAX_CParamID id, double value) override
        {
            log.Add (std::string ("current ") + id + " " + Number (value));
            return AAX_SUCCESS;
        }

        // A reference, so the log must be alive for as long as the delegate. In Host the log
        // member is declared before automation and is therefore built first.
        Log& log;
    };

    // Records each posted packet as its field index plus a copy of its bytes, reports a fixed
    // sample rate and accepts any latency. Most other queries are answered as unimplemented.
    class Controller : public AAX_IACFController, public Counted
    {
    public:
        // Keeps its own copy of the payload, so the record does not depend on the caller's buffer
        // after PostPacket returns.
        struct Post { AAX_CFieldIndex field; std::vector<unsigned char> bytes; };

        std::mutex lock;
        std::vector<Post> posts;
        // Returned by every PostPacket. The packet is recorded whether or not this is a failure.
        AAX_Result postResult = AAX_SUCCESS;

        // Same move-then-clear as Log::Take, under the controller's own lock.
        std::vector<Post> TakePosts()
        {
            std::lock_guard<std::mutex> guard (lock);
            auto taken = std::move (posts);
            posts.clear();
            return taken;
        }

        // Only the controller interface is answered, not the unknown. Host routes controller
        // queries here, and the reference is counted on this object.
        acfResult QueryInterface (const acfIID& iid, void** ppOut) override
        {
            *ppOut = nullptr;
            if (iid == IID_IAAXControllerV1) { *ppOut = static_cast<AAX_IACFController*> (this); Add(); return ACF_OK; }
            return ACF_E_NOINTERFACE;
        }
        acfUInt32 AddRef() override  { return Add(); }
        acfUInt32 Release() override { return Drop(); }

        // Holds the lock so that posting and TakePosts cannot race. A size of zero records an
        // empty byte vector.
        AAX_Result PostPacket (AAX_CFieldIndex field, const void* payload, uint32_t size) override
        {
            std::lock_guard<std::mutex> guard (lock);
            const auto* bytes = static_cast<const unsigned char*> (payload);
            posts.push_back ({ field, std::vector<unsigned char> (bytes, bytes + size) });
            return postResult;
        }

        AAX_Result GetEffectID (AAX_IString*) override                                { return AAX_ERROR_UNIMPLEMENTED; }
        // A fixed 48000 so that any code depending on the rate sees one known value.
        AAX_Result GetSampleRate (AAX_CSampleRate* rate) override                     { *rate = 48000.0; return AAX_SUCCESS; }
        AAX_Result GetInputStemFormat (AAX_EStemFormat*) override                     { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetOutputStemFormat (AAX_EStemFormat*) override                    { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetSignalLatency (int32_t*) override                               { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetCycleCount (AAX_EProperty, AAX_CPropertyValue*) override        { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetTODLocation (AAX_CTimeOfDay*) override                          { return AAX_ERROR_UNIMPLEMENTED; }
        // Accepts any latency without recording it.
        AAX_Result SetSignalLatency (int32_t) override                                { return AAX_SUCCESS; }
        AAX_Result SetCycleCount (AAX_EProperty*, AAX_CPropertyValue*, int32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetCurrentMeterValue (AAX_CTypeID, float*) override                { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetMeterPeakValue (AAX_CTypeID, float*) override                   { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result ClearMeterPeakValue (AAX_CTypeID) override                         { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetMeterClipped (AAX_CTypeID, AAX_CBoolean*) override              { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result ClearMeterClipped (AAX_CTypeID) override                           { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetMeterCount (uint32_t*) override                                 { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetNextMIDIPacket (AAX_CFieldIndex*, AAX_CMidiPacket*) override    { return AAX_ERROR_UNIMPLEMENTED; }
    };

    /** The host's unknown for one instance. Without an automation delegate it answers no
        automation-delegate query. The effect-parameters interface, when set, is handed out to the
        GUI with a reference of its own, as a host does. */
    class Host : public IACFUnknown, public Counted
    {
    public:
        // automation is handed the log by reference. This works because log is declared before
        // automation, and members are constructed in declaration order. Pass false to test the
        // library with no automation delegate.
        explicit Host (bool withAutomationDelegate = true) : automation (log), hasAutomation (withAutomationDelegate) {}

        Log log;
        AutomationDelegate automation;
        Controller controller;
        // Not owned and not counted. A test sets it so that a query for the effect-parameters
        // interface through the host reaches the effect.
        IACFUnknown* effect = nullptr;
        bool hasAutomation;

        // Routes each query: the unknown to itself, the controller and delegate to the member
        // objects, and effect parameters to the effect when set. References are therefore counted
        // on whichever object answers, not always on the host.
        acfResult QueryInterface (const acfIID& iid, void** ppOut) override
        {
            *ppOut = nullptr;
            if (iid == IID_IACFUnknown) { *ppOut = static_cast<IACFUnknown*> (this); Add(); return ACF_OK; }
            if (iid == IID_IAAXControllerV1) return controller.QueryInterface (iid, ppOut);
            if (iid == IID_IAAXAutomationDelegateV1 && hasAutomation) return automation.QueryInterface (iid, ppOut);
            if (effect != nullptr && (iid == IID_IAAXEffectParametersV1)) return effect->QueryInterface (iid, ppOut);
            return ACF_E_NOINTERFACE;
        }
        acfUInt32 AddRef() override  { return Add(); }
        acfUInt32 Release() override { return Drop(); }
    };

    // Returns a fixed type and window pointer and reports no modifiers. It accepts every size and
    // mouse call without recording it.
    class ViewContainer : public AAX_IACFViewContainer, public Counted
    {
    public:
        // Returned unchanged by GetType. A test can overwrite it before the GUI asks.
        int32_t type = 3;
        // Only returned by GetPtr and never dereferenced in this file, so a test can compare the
        // pointer the GUI receives against it.
        void* window = reinterpret_cast<void*> (0x1234);

        acfResult QueryInterface (const acfIID& iid, void** ppOut) override
        {
            *ppOut = nullptr;
            if (iid == IID_IACFUnknown || iid == IID_IAAXViewContainerV1) { *ppOut = static_cast<AAX_IACFViewContainer*> (this); Add(); return ACF_OK; }
            return ACF_E_NOINTERFACE;
        }
        acfUInt32 AddRef() override  { return Add(); }
        acfUInt32 Release() override { return Drop(); }

        int32_t GetType() override                                          { return type; }
        void* GetPtr() override                                             { return window; }
        AAX_Result GetModifiers (uint32_t* mods) override                   { *mods = 0; return AAX_SUCCESS; }
        AAX_Result SetViewSize (const AAX_Point&) override                  { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseDown (AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseDrag (AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
        AAX_Result HandleParameterMouseUp (AAX_CParamID, uint32_t) override   { return AAX_SUCCESS; }
    };

    /** Host services installed for the life of the object: traces and assertion reports are
        recorded as "trace <priority hex> <text>" and "assert <file> <text>". */
    class ScopedHostServices : public AAX_IHostServices
    {
    public:
        // Installs itself as the global host services. The destructor sets the global back to
        // null, not to whatever was installed before.
        ScopedHostServices()  { AAX_HostServicesGlobal::Set (this); }
        ~ScopedHostServices() override { AAX_HostServicesGlobal::Set (nullptr); }

        // The interface methods are const, so the log is written through const_cast. Line number
        // and the last argument are dropped, so the record holds only the file and the text.
        AAX_Result HandleAssertFailure (const char* file, int32_t, const char* text, int32_t) const override
        {
            const_cast<Log&> (log).Add (std::string ("assert ") + file + " " + text);
            return AAX_SUCCESS;
        }

        // Priority is printed in hexadecimal. For example, priority 16 is recorded as "trace 10 "
        // followed by the text.
        AAX_Result Trace (int32_t priority, const char* text) const override
        {
            std::ostringstream line;
            line << "trace " << std::hex << priority << " " << text;
            const_cast<Log&> (log).Add (line.str());
            return AAX_SUCCESS;
        }

        // Stack-trace requests are accepted and not recorded.
        AAX_Result StackTrace (int32_t, int32_t, const char*) const override { return AAX_SUCCESS; }

        // Kept apart from any Host's log, so assertion and trace records are checked separately
        // from host calls.
        Log log;
    };
}
