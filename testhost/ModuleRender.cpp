/*
 * Hosts a module with no framework around it. ModuleHost loads the module, starts it against a
 * HostSession and registers it, expecting one described effect. ModuleInstance finds the native
 * component for a channel count, creates and initialises the effect-parameters object, and builds
 * the algorithm context field by field. It initialises the effect through an InstanceUnknown that
 * routes queries to the rendering transport, the answering automation delegate, the effect or a
 * FakeController. Values the module posts come back through DeliverUpdates, and Process generates
 * coefficients, copies posted packets and calls the native procedure. State travels as a V2ST
 * container of the controls and processor chunks.
 */
#include "ModuleRender.h"

#include <AAX_CEffectParameters.h>
#include <AAX_Enums.h>
#include <AAX_IEffectGUI.h>
#include <AAX_Errors.h>
#include <AAX_UIDs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace vorn2::testhost
{
namespace
{
    // A null ID from the module becomes the empty string, so it can still be stored and compared.
    std::string text (const char* s) { return s != nullptr ? std::string (s) : std::string(); }

    /** The module's create procedures, each called through the type it was registered with: the
        framework's create procedures return the object as its effect-parameters class and as its GUI
        interface. */
    using CreateEffectParametersProc = AAX_CEffectParameters* (AAX_CALLBACK*) ();
    using CreateEffectGUIProc = AAX_IEffectGUI* (AAX_CALLBACK*) ();

    /** Takes the host's first reference on a new object, asks it for the interface the host uses and
        lets its own reference go: the object arrives with no reference yet. */
    template <class T>
    T* adoptNewObject (IACFUnknown* unknown, const acfIID& iid)
    {
        if (unknown == nullptr)
            return nullptr;
        // The AddRef keeps the object alive across the query, and the Release drops that hold
        // again, so the host ends with only the reference the successful query handed out.
        unknown->AddRef();
        void* answer = nullptr;
        if (unknown->QueryInterface (iid, &answer) != ACF_OK)
            answer = nullptr;
        unknown->Release();
        return static_cast<T*> (answer);
    }

    AAX_IACFEffectParameters* createEffectParameters (void* proc)
    {
        if (proc == nullptr)
            return nullptr;
        // The answer is the interface asked for through QueryInterface, not the class pointer the
        // procedure returned; a null result from the procedure gives null.
        return adoptNewObject<AAX_IACFEffectParameters> (reinterpret_cast<CreateEffectParametersProc> (proc)(), IID_IAAXEffectParametersV1);
    }

    AAX_IACFEffectGUI* createEffectGUI (void* proc)
    {
        if (proc == nullptr)
            return nullptr;
        return adoptNewObject<AAX_IACFEffectGUI> (reinterpret_cast<CreateEffectGUIProc> (proc)(), IID_IAAXEffectGUIV1);
    }

    // Least significant byte first: 0x01020304 appends 04 03 02 01.
    void putLE32 (std::vector<uint8_t>& out, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((uint8_t) (v >> (8 * i)));
    }

    uint32_t getLE32 (const uint8_t* p)
    {
        // The inverse of putLE32: bytes 04 03 02 01 read back as 0x01020304.
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    // The bytes that precede fData in a chunk record, so a chunk of n data bytes needs
    // kChunkHeaderSize + n bytes of storage.
    constexpr size_t kChunkHeaderSize = offsetof (AAX_SPlugInChunk, fData);
}

//==============================================================================
RenderTransport::RenderTransport() : HostObject ("render transport", 1) {}

// All three transport versions resolve to this one object.
acfResult RenderTransport::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXTransportV1, static_cast<AAX_IACFTransport*> (this), true },
        { IID_IAAXTransportV2, static_cast<AAX_IACFTransport_V2*> (this), true },
        { IID_IAAXTransportV3, static_cast<AAX_IACFTransport_V3*> (this), true } });
}

// Counts 960000 ticks per quarter note. At 48000 Hz and 120 BPM, position 48000 gives 48000 /
// 48000 * 120 / 60 * 960000 = 1920000, which is two quarters.
int64_t RenderTransport::TicksAt (int64_t position) const noexcept
{
    return (int64_t) std::llround ((double) position / sampleRate * tempo / 60.0 * 960000.0);
}

AAX_Result RenderTransport::GetCurrentTempo (double* o) { if (o) *o = tempo; return AAX_SUCCESS; }
// The meter is fixed at 4/4, the same one GetBarBeatPosition's arithmetic assumes.
AAX_Result RenderTransport::GetCurrentMeter (int32_t* n, int32_t* d) { if (n) *n = 4; if (d) *d = 4; return AAX_SUCCESS; }
AAX_Result RenderTransport::IsTransportPlaying (bool* o) { if (o) *o = playing; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetCurrentTickPosition (int64_t* o) { if (o) *o = TicksAt (samplePosition); return AAX_SUCCESS; }
AAX_Result RenderTransport::GetCurrentLoopPosition (bool* l, int64_t* s, int64_t* e) { if (l) *l = false; if (s) *s = 0; if (e) *e = 0; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetCurrentNativeSampleLocation (int64_t* o) { if (o) *o = samplePosition; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetCustomTickPosition (int64_t* o, int64_t s) { if (o) *o = TicksAt (s); return AAX_SUCCESS; }
// Bars and beats count from 1 in a fixed 4/4. For 4000000 ticks: bar 4000000 / 3840000 + 1 = 2,
// beat (4000000 / 960000) % 4 + 1 = 1, tick 4000000 % 960000 = 160000.
AAX_Result RenderTransport::GetBarBeatPosition (int32_t* b, int32_t* bt, int64_t* t, int64_t s)
{
    const int64_t ticks = TicksAt (s);
    const int64_t quarter = 960000;
    if (b) *b = (int32_t) (ticks / (4 * quarter)) + 1;
    if (bt) *bt = (int32_t) ((ticks / quarter) % 4) + 1;
    if (t) *t = ticks % quarter;
    return AAX_SUCCESS;
}
AAX_Result RenderTransport::GetTicksPerQuarter (uint32_t* o) { if (o) *o = 960000; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetCurrentTicksPerBeat (uint32_t* o) { if (o) *o = 960000; return AAX_SUCCESS; }
// The selection starts where the render currently is.
AAX_Result RenderTransport::GetTimelineSelectionStartPosition (int64_t* o) { if (o) *o = samplePosition; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetTimeCodeInfo (AAX_EFrameRate* r, int32_t* o) { if (r) *r = AAX_eFrameRate_Undeclared; if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetFeetFramesInfo (AAX_EFeetFramesRate* r, int64_t* o) { if (r) *r = AAX_eFeetFramesRate_24; if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result RenderTransport::IsMetronomeEnabled (int32_t* o) { if (o) *o = 0; return AAX_SUCCESS; }
AAX_Result RenderTransport::GetHDTimeCodeInfo (AAX_EFrameRate* r, int64_t* o) { if (r) *r = AAX_eFrameRate_Undeclared; if (o) *o = 0; return AAX_SUCCESS; }

//==============================================================================
AnsweringAutomationDelegate::AnsweringAutomationDelegate() : HostObject ("answering automation delegate", 1) {}

acfResult AnsweringAutomationDelegate::QueryInterface (const acfIID& iid, void** ppOut)
{
    return AnswerQuery (iid, ppOut, {
        { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true },
        { IID_IAAXAutomationDelegateV1, static_cast<AAX_IACFAutomationDelegate*> (this), true } });
}

// Appends under the lock, so calls arriving from different threads land in one ordered log.
void AnsweringAutomationDelegate::Add (const char* kind, AAX_CParamID id, double value)
{
    std::lock_guard<std::mutex> lock (mLock);
    mEvents.push_back ({ kind, text (id), value });
}

AAX_Result AnsweringAutomationDelegate::RegisterParameter (AAX_CParamID id)
{
    // Add takes the lock on its own, so the log entry and the registered list are updated under
    // two separate holds of it.
    Add ("register", id, 0.0);
    std::lock_guard<std::mutex> lock (mLock);
    mRegistered.push_back (text (id));
    return AAX_SUCCESS;
}

AAX_Result AnsweringAutomationDelegate::UnregisterParameter (AAX_CParamID id)
{
    Add ("unregister", id, 0.0);
    std::lock_guard<std::mutex> lock (mLock);
    // Removes every copy of the ID, so one unregister undoes any number of registrations.
    mRegistered.erase (std::remove (mRegistered.begin(), mRegistered.end(), text (id)), mRegistered.end());
    return AAX_SUCCESS;
}

AAX_Result AnsweringAutomationDelegate::PostSetValueRequest (AAX_CParamID id, double v)
{
    // A set request is logged and also queued; DeliverUpdates later hands the queued value back to
    // the module as UpdateParameterNormalizedValue.
    Add ("set", id, v);
    std::lock_guard<std::mutex> lock (mLock);
    mRequests.emplace_back (text (id), v);
    return AAX_SUCCESS;
}

AAX_Result AnsweringAutomationDelegate::PostCurrentValue (AAX_CParamID id, double v) { Add ("current", id, v); return AAX_SUCCESS; }
AAX_Result AnsweringAutomationDelegate::PostTouchRequest (AAX_CParamID id) { Add ("touch", id, 0.0); return AAX_SUCCESS; }
AAX_Result AnsweringAutomationDelegate::PostReleaseRequest (AAX_CParamID id) { Add ("release", id, 0.0); return AAX_SUCCESS; }
// Always reports the parameter as untouched, whatever touch or release requests were posted.
AAX_Result AnsweringAutomationDelegate::GetTouchState (AAX_CParamID, AAX_CBoolean* o) { if (o) *o = 0; return AAX_SUCCESS; }

// Copies the log under the lock, so the caller's list stays fixed while the module keeps posting.
std::vector<AnsweringAutomationDelegate::Event> AnsweringAutomationDelegate::Events() const
{
    std::lock_guard<std::mutex> lock (mLock);
    return mEvents;
}

void AnsweringAutomationDelegate::ClearEvents()
{
    std::lock_guard<std::mutex> lock (mLock);
    mEvents.clear();
}

std::vector<std::pair<std::string, double>> AnsweringAutomationDelegate::TakeRequests()
{
    std::lock_guard<std::mutex> lock (mLock);
    // Empties the queue in the same locked step it is read in, so a request posted during delivery
    // waits for the next round and is answered only once.
    return std::exchange (mRequests, {});
}

std::vector<std::string> AnsweringAutomationDelegate::Registered() const
{
    std::lock_guard<std::mutex> lock (mLock);
    return mRegistered;
}

//==============================================================================
std::unique_ptr<ModuleHost> ModuleHost::Open (const std::string& path, std::string& error)
{
    // Every failure returns null. Once start-up has succeeded, mStarted is set, so destroying a
    // partly opened host still runs Close and shuts the module down.
    std::unique_ptr<ModuleHost> host (new ModuleHost());
    host->mModule = LoadedModule::Load (path, error);
    if (host->mModule == nullptr)
        return nullptr;

    HostConfig config;
    // Only mono and stereo are offered, the two formats ComponentFor can match.
    config.stemFormatSupport = { { AAX_eStemFormat_Mono, AAX_eSupportLevel_Supported },
                                 { AAX_eStemFormat_Stereo, AAX_eSupportLevel_Supported } };
    host->mSession = std::make_unique<HostSession> (config);
    HostSession& session = *host->mSession;

    if (const acfResult r = host->mModule->Startup (session.HostUnknown()); r != ACF_OK)
    {
        error = "module start-up failed (" + std::to_string (r) + ")";
        return nullptr;
    }
    host->mStarted = true;

    IACFPluginDefinition* definition = nullptr;
    // The returned definition is released at once, whatever the result; the description is read
    // afterwards from the collections the session recorded.
    const acfResult registration = host->mModule->RegisterPlugin (session.HostUnknown(), &definition);
    if (definition != nullptr)
        definition->Release();
    if (registration != AAX_SUCCESS)
    {
        error = "module registration failed: " + AAX_ResultString (registration);
        return nullptr;
    }

    const auto collections = session.Created<FakeCollection>();
    // Only the most recently created collection counts, and it must hold exactly one effect.
    if (collections.empty() || collections.back()->effects.size() != 1)
    {
        error = "the module did not describe exactly one effect";
        return nullptr;
    }
    host->mCollection = collections.back();
    host->mEffect = collections.back()->effects.front().second;
    return host;
}

ModuleHost::~ModuleHost()
{
    if (mStarted && ! mClosed)
        Close();
}

const FakeComponentDescriptor* ModuleHost::ComponentFor (int channels) const
{
    // Any channel count other than 1 or 2 maps to -1, which no stem format equals, so the search
    // finds nothing and answers null.
    const int32_t format = channels == 1 ? AAX_eStemFormat_Mono : channels == 2 ? AAX_eStemFormat_Stereo : -1;
    for (const FakeComponentDescriptor* component : mEffect->components)
        for (const auto& proc : component->processProcs)
        {
            const auto in = proc.properties.find (AAX_eProperty_InputStemFormat);
            const auto out = proc.properties.find (AAX_eProperty_OutputStemFormat);
            // Components and their procedures are searched in registration order. The first native
            // procedure whose input and output formats both equal the wanted one decides the
            // component.
            if (proc.kind == "native" && in != proc.properties.end() && out != proc.properties.end()
                && in->second == format && out->second == format)
                return component;
        }
    return nullptr;
}

int ModuleHost::LiveObjects()
{
    // The value CanUnloadNow returns is read as the module's live object count, with 0 meaning
    // none.
    return (int) mModule->CanUnloadNow (mSession->HostUnknown());
}

std::vector<std::string> ModuleHost::Close()
{
    std::vector<std::string> problems;
    if (mClosed || ! mStarted)
        return problems;
    // Marked closed before the checks, so a later call or the destructor does nothing more, even
    // when problems were found.
    mClosed = true;

    // The order matters. Live objects are counted while the module is still started, then the
    // module is shut down, and last any references the session still reports outstanding are
    // listed.
    if (const int live = LiveObjects(); live != 0)
        problems.push_back ("the module still has " + std::to_string (live) + " live objects before shut-down");
    if (const acfResult r = mModule->Shutdown (mSession->HostUnknown()); r != ACF_OK)
        problems.push_back ("module shut-down failed (" + std::to_string (r) + ")");
    for (const auto& entry : mSession->OutstandingReferences())
        problems.push_back ("host reference outstanding: " + entry);
    return problems;
}

//==============================================================================
/** The unknown an instance is initialised with: it leads to the instance's controller, the rendering
    transport, the answering automation delegate and (for the GUI object) the effect-parameters object. */
class ModuleInstance::InstanceUnknown : public IACFUnknown, public HostObject
{
public:
    InstanceUnknown (ModuleInstance& owner, HostSession& session)
        : HostObject ("instance unknown", 1), controller (session), mOwner (owner) {}

    // Transport and automation queries go to the instance's own objects. Effect-parameters queries
    // go to the created effect and are refused while none exists. Anything else goes to the
    // controller.
    acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override
    {
        if (ppOut == nullptr)
            return ACF_E_POINTER;
        if (iid == IID_IACFUnknown)
            return AnswerQuery (iid, ppOut, { { IID_IACFUnknown, static_cast<IACFUnknown*> (this), true } });
        if (iid == IID_IAAXTransportV1 || iid == IID_IAAXTransportV2 || iid == IID_IAAXTransportV3)
            return mOwner.mTransport.QueryInterface (iid, ppOut);
        if (iid == IID_IAAXAutomationDelegateV1)
            return mOwner.mAutomation.QueryInterface (iid, ppOut);
        if (iid == IID_IAAXEffectParametersV1 || iid == IID_IAAXEffectParametersV2
            || iid == IID_IAAXEffectParametersV3 || iid == IID_IAAXEffectParametersV4)
        {
            if (mOwner.mEffect == nullptr)
            {
                *ppOut = nullptr;
                return ACF_E_NOINTERFACE;
            }
            return mOwner.mEffect->QueryInterface (iid, ppOut);
        }
        return controller.QueryInterface (iid, ppOut);
    }
    VORN2_HOST_OBJECT_REFCOUNT()

    FakeController controller;

private:
    ModuleInstance& mOwner;
};

ModuleInstance::ModuleInstance (ModuleHost& host, int channels, double sampleRate)
    : mHost (host), mChannels (channels)
{
    // A success code passed in is turned into AAX_ERROR_NULL_OBJECT, so mStatus is never success
    // after a failure; the constructor then returns early and Process answers that status.
    auto fail = [this] (AAX_Result r, std::string what) { mStatus = r != AAX_SUCCESS ? r : AAX_ERROR_NULL_OBJECT; mStatusText = std::move (what); };

    const FakeComponentDescriptor* component = host.ComponentFor (channels);
    if (component == nullptr)
        { fail (AAX_ERROR_NULL_OBJECT, "the module registered no component for " + std::to_string (channels) + " channels"); return; }

    const auto& proc = component->processProcs.front();
    mProcess = reinterpret_cast<AAX_CProcessProc> (const_cast<void*> (proc.procedure));

    // The unknown refers back to this instance for mTransport, mAutomation and mEffect, and it
    // lives as a member of it.
    mUnknown = std::make_unique<InstanceUnknown> (*this, host.Session());
    FakeController& controller = mUnknown->controller;
    controller.sampleRate = sampleRate;
    controller.inputStemFormat = (AAX_EStemFormat) proc.properties.at (AAX_eProperty_InputStemFormat);
    controller.outputStemFormat = (AAX_EStemFormat) proc.properties.at (AAX_eProperty_OutputStemFormat);
    // The transport gets the same rate, so its tick positions follow the render's sample clock.
    mTransport.sampleRate = sampleRate;

    const auto& procs = host.Effect().procPtrs;
    const auto create = procs.find (kAAX_ProcPtrID_Create_EffectParameters);
    mEffect = createEffectParameters (create != procs.end() ? create->second : nullptr);
    if (mEffect == nullptr)
        { fail (AAX_ERROR_NULL_OBJECT, "the module created no effect-parameters object"); return; }

    // The effect is initialised with the instance unknown. Any set requests it posts meanwhile are
    // answered right after, before the context is built.
    if (const AAX_Result r = mEffect->Initialize (mUnknown.get()); r != AAX_SUCCESS)
        { fail (r, "Initialize failed: " + AAX_ResultString (r)); return; }
    DeliverUpdates();

    // The algorithm context: one pointer per field, in field order.
    AAX_CFieldIndex highest = -1;
    // The context size comes from the highest field index, and unused indices stay null: fields 0,
    // 1 and 3 give four slots, with slot 2 null.
    for (const auto& f : component->fields)
        highest = std::max (highest, f.index);
    mContext.assign ((size_t) highest + 1, nullptr);
    mInputs.assign ((size_t) channels, nullptr);
    mOutputs.assign ((size_t) channels, nullptr);

    for (const auto& f : component->fields)
    {
        Field field { f.kind, f.index, f.detail, {} };
        // Storage is held in 64-bit words for alignment, sized as detail / 8 + 1 words with at
        // least one byte to spare. A 12-byte field gets 2 words, a 16-byte field 3, and a 0-byte
        // field 1.
        if (f.kind == "data-in port" || f.kind == "private data")
            field.storage.assign ((size_t) std::max<int64_t> (f.detail, 1) / sizeof (uint64_t) + 1, 0);
        mFields.push_back (std::move (field));
    }

    // Audio slots point at the mInputs and mOutputs arrays, which Process refills each block; the
    // buffer-length slot points at mBlockSize.
    for (auto& field : mFields)
    {
        void*& slot = mContext[(size_t) field.index];
        if (field.kind == "audio in")
            slot = mInputs.data();
        else if (field.kind == "audio out")
            slot = mOutputs.data();
        else if (field.kind == "buffer length")
            slot = &mBlockSize;
        else if (field.kind == "data-in port")
            slot = field.storage.data();
        else if (field.kind == "private data")
        {
            slot = field.storage.data();
            // Private data is reset by the module once, here, with the declared size; a refusal
            // stops the construction.
            if (const AAX_Result r = mEffect->ResetFieldData (field.index, slot, (uint32_t) field.size); r != AAX_SUCCESS)
                { fail (r, "ResetFieldData failed for field " + std::to_string (field.index)); return; }
        }
        else
            { fail (AAX_ERROR_UNIMPLEMENTED, "field kind not supported by this host: " + field.kind); return; }
    }
}

ModuleInstance::~ModuleInstance()
{
    // The GUI is closed before the effect it reaches through the unknown is uninitialised and
    // released.
    CloseGUI();
    if (mEffect != nullptr)
    {
        mEffect->Uninitialize();
        mEffect->Release();
        mEffect = nullptr;
    }
}

std::vector<std::string> ModuleInstance::ParameterIDs() const
{
    std::vector<std::string> ids;
    int32_t count = 0;
    // Any failure to count gives an empty list. An index whose ID the module does not give is
    // skipped, so the list can be shorter than the count.
    if (mEffect == nullptr || mEffect->GetNumberOfParameters (&count) != AAX_SUCCESS)
        return ids;
    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CString id;
        if (mEffect->GetParameterIDFromIndex (i, &id) == AAX_SUCCESS)
            ids.push_back (id.Get());
    }
    return ids;
}

double ModuleInstance::NormalizedValue (const std::string& id) const
{
    // -1, outside the normalised range, is what the caller gets when there is no effect or the
    // module leaves the value unwritten.
    double value = -1.0;
    if (mEffect != nullptr)
        mEffect->GetParameterNormalizedValue (id.c_str(), &value);
    return value;
}

AAX_Result ModuleInstance::SetParameter (const std::string& id, double normalized)
{
    if (mEffect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Updates are delivered even after a failed set, and the set's own result is the one returned.
    const AAX_Result r = mEffect->SetParameterNormalizedValue (id.c_str(), normalized);
    DeliverUpdates();
    return r;
}

int ModuleInstance::DeliverUpdates()
{
    int answered = 0;
    // Answers queued set requests in up to 8 rounds, because an update may make the module post
    // more. Requests still queued after the eighth round stay queued. Returns the number of
    // updates made.
    for (int round = 0; round < 8 && mEffect != nullptr; ++round)
    {
        const auto requests = mAutomation.TakeRequests();
        if (requests.empty())
            break;
        for (const auto& [id, value] : requests)
        {
            mEffect->UpdateParameterNormalizedValue (id.c_str(), value, AAX_eUpdateSource_Unspecified);
            ++answered;
        }
    }
    return answered;
}

std::string ModuleInstance::BypassID() const
{
    AAX_CString id;
    if (mEffect != nullptr)
        mEffect->GetMasterBypassParameter (&id);
    // The ID is empty when there is no effect or the module names no master bypass, and SetBypass
    // then refuses.
    return id.Get();
}

AAX_Result ModuleInstance::SetBypass (bool on)
{
    const std::string id = BypassID();
    if (id.empty())
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // On maps to 1.0 and off to 0.0, through the same path as any setting, so requests the module
    // posts are delivered too.
    return SetParameter (id, on ? 1.0 : 0.0);
}

// The process procedure takes the module's own context type, which no host can name: hosts call it
// through the generic procedure type the description registered it as, with the context's fields in
// the order described. clang's check of the function type at the call is left out for that one call.
#if defined (__clang__)
 #define VORN2_CALLS_MODULE_PROCEDURES __attribute__ ((no_sanitize ("function")))
#else
 #define VORN2_CALLS_MODULE_PROCEDURES
#endif

VORN2_CALLS_MODULE_PROCEDURES
AAX_Result ModuleInstance::Process (const float* const* input, float* const* output, int numSamples)
{
    // After a failed construction, every call answers the recorded status.
    if (mStatus != AAX_SUCCESS || mProcess == nullptr)
        return mStatus != AAX_SUCCESS ? mStatus : AAX_ERROR_NULL_OBJECT;

    // Coefficients come first, so packets generated now reach their ports below for this same
    // block.
    if (const AAX_Result r = mEffect->GenerateCoefficients(); r != AAX_SUCCESS)
        return r;

    // Posted packets land in their data-in ports before the block.
    FakeController& controller = mUnknown->controller;
    // mPacketsSeen remembers how far the controller's packet list was read, so each packet is
    // copied once. A packet longer than its field is cut to the field's size, and a later packet
    // for a field overwrites an earlier one.
    for (; mPacketsSeen < controller.packets.size(); ++mPacketsSeen)
    {
        const auto& packet = controller.packets[mPacketsSeen];
        for (auto& field : mFields)
            if (field.kind == "data-in port" && field.index == packet.field)
                std::memcpy (field.storage.data(), packet.bytes.data(), std::min<size_t> (packet.bytes.size(), (size_t) field.size));
    }

    // The pointer arrays are refilled every block, so the buffers may differ between calls and
    // input may equal output.
    for (int c = 0; c < mChannels; ++c)
    {
        mInputs[(size_t) c] = input[c];
        mOutputs[(size_t) c] = output[c];
    }
    mBlockSize = numSamples;

    // One instance is processed: the procedure gets begin and end pointers over an array holding
    // just this context.
    void* instances[1] = { mContext.data() };
    mProcess (instances, instances + 1);
    // The transport advances only after the block, so during it the module reads the block's
    // starting sample.
    mTransport.samplePosition += numSamples;
    return AAX_SUCCESS;
}

AAX_Result ModuleInstance::GetChunk (AAX_CTypeID type, std::vector<uint8_t>& data)
{
    data.clear();
    if (mEffect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    uint32_t size = 0;
    if (const AAX_Result r = mEffect->GetChunkSize (type, &size); r != AAX_SUCCESS)
        return r;

    // Storage is held in 64-bit words, covering the header plus size bytes with room to spare.
    // fSize tells the module how much it may fill.
    std::vector<uint64_t> storage ((kChunkHeaderSize + size) / sizeof (uint64_t) + 1, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*> (storage.data());
    record->fSize = (int32_t) size;
    record->fChunkID = type;
    if (const AAX_Result r = mEffect->GetChunk (type, record); r != AAX_SUCCESS)
        return r;
    // The module may change fSize, and it is clamped to 0..size: with size 100, a reported 140
    // takes 100 bytes and a reported -5 takes none.
    const size_t written = (size_t) std::clamp<int64_t> (record->fSize, 0, size);
    data.assign (reinterpret_cast<const uint8_t*> (record->fData), reinterpret_cast<const uint8_t*> (record->fData) + written);
    return AAX_SUCCESS;
}

AAX_Result ModuleInstance::SetChunk (AAX_CTypeID type, const std::vector<uint8_t>& data)
{
    if (mEffect == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    std::vector<uint64_t> storage ((kChunkHeaderSize + data.size()) / sizeof (uint64_t) + 1, 0);
    auto* record = reinterpret_cast<AAX_SPlugInChunk*> (storage.data());
    record->fSize = (int32_t) data.size();
    record->fChunkID = type;
    if (! data.empty())
        std::memcpy (record->fData, data.data(), data.size());
    const AAX_Result r = mEffect->SetChunk (type, record);
    // Setting a chunk may make the module post parameter requests; they are answered here, and the
    // chunk's own result is returned.
    DeliverUpdates();
    return r;
}

AAX_Result ModuleInstance::OpenGUI()
{
    // A second call while the GUI is open succeeds without creating another.
    if (mGUI != nullptr)
        return AAX_SUCCESS;
    const auto& procs = mHost.Effect().procPtrs;
    const auto create = procs.find (kAAX_ProcPtrID_Create_EffectGUI);
    mGUI = createEffectGUI (create != procs.end() ? create->second : nullptr);
    if (mGUI == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // The GUI is initialised with the same instance unknown, through which it reaches the
    // effect-parameters object.
    return mGUI->Initialize (mUnknown.get());
}

AAX_Result ModuleInstance::AttachView (AAX_IACFViewContainer_V2& container)
{
    if (mGUI == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mGUI->SetViewContainer (&container);
}

AAX_Result ModuleInstance::DetachView()
{
    return mGUI != nullptr ? mGUI->SetViewContainer (nullptr) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result ModuleInstance::GetViewSize (AAX_Point& size)
{
    return mGUI != nullptr ? mGUI->GetViewSize (&size) : AAX_ERROR_NULL_OBJECT;
}

void ModuleInstance::CloseGUI()
{
    if (mGUI == nullptr)
        return;
    mGUI->Uninitialize();
    mGUI->Release();
    mGUI = nullptr;
}

//==============================================================================
std::vector<uint8_t> writeStateContainer (const std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>>& chunks)
{
    // The layout is "V2ST", a 32-bit little-endian chunk count, then for each chunk its type and
    // byte length (both 32-bit LE) and its bytes. Chunks of 3 and 5 bytes take 8 + 2 * 8 + 8 = 32
    // bytes.
    std::vector<uint8_t> out { 'V', '2', 'S', 'T' };
    putLE32 (out, (uint32_t) chunks.size());
    for (const auto& [type, data] : chunks)
    {
        putLE32 (out, type);
        putLE32 (out, (uint32_t) data.size());
        out.insert (out.end(), data.begin(), data.end());
    }
    return out;
}

bool readStateContainer (const std::vector<uint8_t>& bytes, std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>>& chunks,
                         std::string& error)
{
    chunks.clear();
    // At least the magic and the count, 8 bytes, must be present.
    if (bytes.size() < 8 || std::memcmp (bytes.data(), "V2ST", 4) != 0)
    {
        error = "not a Vorn2 state file";
        return false;
    }
    const uint32_t count = getLE32 (bytes.data() + 4);
    size_t position = 8;
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> found;
    std::set<AAX_CTypeID> types;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Written as a difference because position never passes bytes.size(), so no sum here can
        // overflow.
        if (bytes.size() - position < 8)
        {
            error = "the state file ends inside a chunk header";
            return false;
        }
        const AAX_CTypeID type = getLE32 (bytes.data() + position);
        const uint32_t size = getLE32 (bytes.data() + position + 4);
        position += 8;
        if (size > bytes.size() - position)
        {
            error = "a chunk of the state file is longer than the file";
            return false;
        }
        // Only the controls and processor chunk types are accepted, each at most once; the set
        // catches a repeat.
        if ((type != kControlsChunkType && type != kProcessorChunkType) || ! types.insert (type).second)
        {
            error = "the state file holds an unknown or repeated chunk";
            return false;
        }
        found.emplace_back (type, std::vector<uint8_t> (bytes.begin() + (std::ptrdiff_t) position,
                                                        bytes.begin() + (std::ptrdiff_t) (position + size)));
        position += size;
    }
    // Trailing bytes are refused, so a count lower than the chunks present fails too.
    if (position != bytes.size())
    {
        error = "the state file has bytes after its last chunk";
        return false;
    }
    // chunks stays empty on any failure; the parsed list replaces it only on success.
    chunks = std::move (found);
    return true;
}

AAX_Result saveInstanceState (ModuleInstance& instance, std::vector<uint8_t>& bytes)
{
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    // Controls first, then processor. Any failed chunk fails the whole save, leaving bytes
    // unchanged.
    for (const AAX_CTypeID type : { kControlsChunkType, kProcessorChunkType })
    {
        std::vector<uint8_t> data;
        if (const AAX_Result r = instance.GetChunk (type, data); r != AAX_SUCCESS)
            return r;
        chunks.emplace_back (type, std::move (data));
    }
    bytes = writeStateContainer (chunks);
    return AAX_SUCCESS;
}

AAX_Result restoreInstanceState (ModuleInstance& instance, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> chunks;
    // A malformed file fails before the instance is touched.
    if (! readStateContainer (bytes, chunks, error))
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;

    // What the instance holds now, to go back to when the module refuses a chunk: a state is restored
    // whole or not at all.
    std::vector<uint8_t> before;
    if (const AAX_Result r = saveInstanceState (instance, before); r != AAX_SUCCESS)
    {
        error = "the instance's present state could not be read: " + AAX_ResultString (r);
        return r;
    }

    // Chunks are applied in the fixed order controls then processor, whatever order the file holds
    // them in, and a file may lack either.
    for (const AAX_CTypeID type : { kControlsChunkType, kProcessorChunkType })
        for (const auto& [chunkType, data] : chunks)
            if (chunkType == type)
                if (const AAX_Result r = instance.SetChunk (type, data); r != AAX_SUCCESS)
                {
                    error = "the module refused a chunk of the state: " + AAX_ResultString (r);
                    std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>> previous;
                    std::string ignored;
                    // The roll-back sets every chunk of the saved state again and ignores their
                    // results; the refused chunk's error is what is returned.
                    if (readStateContainer (before, previous, ignored))
                        for (const auto& [previousType, previousData] : previous)
                            instance.SetChunk (previousType, previousData);
                    return r;
                }
    return AAX_SUCCESS;
}
}
