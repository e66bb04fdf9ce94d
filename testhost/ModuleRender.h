// Drives a real module as a host does: load, start-up, registration, one effect instance with the test
// host's controller, transport and automation delegate, blocks through the registered native process
// procedure, parameters through host automation, both state chunks, and the GUI object with a view
// container. Used by `vorn2 render`/`vorn2 show` and by the end-to-end tests. No framework.
#pragma once

#include "FakeHost.h"
#include "ModuleLoader.h"

#include <AAX.h>
#include <AAX_CString.h>
#include <AAX_Errors.h>
#include <AAX_IACFAutomationDelegate.h>
#include <AAX_IACFEffectGUI.h>
#include <AAX_IACFEffectParameters.h>
#include <AAX_IACFTransport.h>
#include <AAX_IACFViewContainer.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorn2::testhost
{
    inline constexpr AAX_CTypeID kControlsChunkType = 0x656C636B;   // 'elck'
    inline constexpr AAX_CTypeID kProcessorChunkType = 0x6A756365;  // 'juce'

    /** The transport a rendering host reports: a tempo, whether it plays, and the position of the block
        about to be processed, in samples and (at 960000 ticks per quarter note) in ticks. */
    class RenderTransport : public AAX_IACFTransport_V3, public HostObject
    {
    public:
        RenderTransport();
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE GetCurrentTempo (double* oTempo) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentMeter (int32_t* oNumerator, int32_t* oDenominator) override;
        AAX_Result ACFMETHODCALLTYPE IsTransportPlaying (bool* oIsPlaying) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentTickPosition (int64_t* oTickPosition) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentLoopPosition (bool* oLooping, int64_t* oLoopStartTick, int64_t* oLoopEndTick) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentNativeSampleLocation (int64_t* oSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetCustomTickPosition (int64_t* oTickPosition, int64_t iSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetBarBeatPosition (int32_t* oBars, int32_t* oBeats, int64_t* oDisplayTicks, int64_t iSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetTicksPerQuarter (uint32_t* oTicks) override;
        AAX_Result ACFMETHODCALLTYPE GetCurrentTicksPerBeat (uint32_t* oTicks) override;
        AAX_Result ACFMETHODCALLTYPE GetTimelineSelectionStartPosition (int64_t* oSampleLocation) override;
        AAX_Result ACFMETHODCALLTYPE GetTimeCodeInfo (AAX_EFrameRate* oFrameRate, int32_t* oOffset) override;
        AAX_Result ACFMETHODCALLTYPE GetFeetFramesInfo (AAX_EFeetFramesRate* oFeetFramesRate, int64_t* oOffset) override;
        AAX_Result ACFMETHODCALLTYPE IsMetronomeEnabled (int32_t* oIsEnabled) override;
        AAX_Result ACFMETHODCALLTYPE GetHDTimeCodeInfo (AAX_EFrameRate* oHDFrameRate, int64_t* oHDOffset) override;

        /** Ticks at a sample position: 960000 per quarter note at the tempo and sample rate. */
        int64_t TicksAt (int64_t samplePosition) const noexcept;

        double tempo = 120.0;
        double sampleRate = 48000.0;
        bool playing = true;
        int64_t samplePosition = 0;   // first sample of the block being processed
    };

    /** The host's automation: records every request of the module and answers each set-value request
        with an update, as a host does, when the host delivers its pending updates. */
    class AnsweringAutomationDelegate : public AAX_IACFAutomationDelegate, public HostObject
    {
    public:
        AnsweringAutomationDelegate();
        acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) override;
        VORN2_HOST_OBJECT_REFCOUNT()
        AAX_Result ACFMETHODCALLTYPE RegisterParameter (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE UnregisterParameter (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE PostSetValueRequest (AAX_CParamID iParameterID, double iNormalizedValue) override;
        AAX_Result ACFMETHODCALLTYPE PostCurrentValue (AAX_CParamID iParameterID, double iNormalizedValue) override;
        AAX_Result ACFMETHODCALLTYPE PostTouchRequest (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE PostReleaseRequest (AAX_CParamID iParameterID) override;
        AAX_Result ACFMETHODCALLTYPE GetTouchState (AAX_CParamID iParameterID, AAX_CBoolean* oTouched) override;

        struct Event { std::string kind; std::string id; double value; };
        std::vector<Event> Events() const;
        void ClearEvents();
        /** Takes the set-value requests not yet answered, in order. */
        std::vector<std::pair<std::string, double>> TakeRequests();
        std::vector<std::string> Registered() const;

    private:
        void Add (const char* kind, AAX_CParamID id, double value);
        mutable std::mutex mLock;
        std::vector<Event> mEvents;
        std::vector<std::pair<std::string, double>> mRequests;
        std::vector<std::string> mRegistered;
    };

    //==============================================================================
    /** A loaded, started and registered module. */
    class ModuleHost
    {
    public:
        /** Loads the module, starts it and registers it; null with a one-line reason on failure. */
        static std::unique_ptr<ModuleHost> Open (const std::string& path, std::string& error);
        ~ModuleHost();

        HostSession& Session() noexcept { return *mSession; }
        LoadedModule& Module() noexcept { return *mModule; }
        const FakeCollection& Collection() const noexcept { return *mCollection; }
        const FakeEffectDescriptor& Effect() const noexcept { return *mEffect; }
        /** The component registered for a channel count in and out (1 or 2), or null. */
        const FakeComponentDescriptor* ComponentFor (int channels) const;

        /** The module's live-object count (ACFCanUnloadNow). */
        int LiveObjects();
        /** Shuts the module down (once); answers the problems found: live objects before shut-down,
            a failed shut-down, host references the module still holds. Empty when all is well. */
        std::vector<std::string> Close();

    private:
        ModuleHost() = default;
        std::unique_ptr<LoadedModule> mModule;
        std::unique_ptr<HostSession> mSession;
        const FakeCollection* mCollection = nullptr;
        const FakeEffectDescriptor* mEffect = nullptr;
        bool mStarted = false, mClosed = false;
    };

    //==============================================================================
    /** One effect instance of a module, with its algorithm context, as a host runs it. */
    class ModuleInstance
    {
    public:
        /** Creates the effect-parameters object for the mono (1) or stereo (2) component and
            initialises it: the controller answers the sample rate and the component's stem formats. */
        ModuleInstance (ModuleHost& host, int channels, double sampleRate);
        ~ModuleInstance();

        ModuleInstance (const ModuleInstance&) = delete;
        ModuleInstance& operator= (const ModuleInstance&) = delete;

        /** 0 when creation, initialisation and the private-data reset succeeded. */
        AAX_Result Status() const noexcept { return mStatus; }
        const std::string& StatusText() const noexcept { return mStatusText; }
        int Channels() const noexcept { return mChannels; }

        AAX_IACFEffectParameters& Effect() noexcept { return *mEffect; }
        RenderTransport& Transport() noexcept { return mTransport; }
        AnsweringAutomationDelegate& Automation() noexcept { return mAutomation; }

        //==============================================================================
        std::vector<std::string> ParameterIDs() const;
        double NormalizedValue (const std::string& id) const;
        /** Host automation: the value goes to the instance, which asks the host to set it; the host
            answers every request with an update. */
        AAX_Result SetParameter (const std::string& id, double normalized);
        /** Answers the pending set-value requests with updates; the number answered. */
        int DeliverUpdates();
        /** Turns the host bypass on or off (through host automation of the bypass parameter). */
        AAX_Result SetBypass (bool on);
        std::string BypassID() const;

        //==============================================================================
        /** One block: coefficients first (posted packets land in the context), then the native process
            procedure. Input and output hold Channels() channels of numSamples samples. */
        AAX_Result Process (const float* const* input, float* const* output, int numSamples);

        /** A chunk as the host saves it: size asked for first, then the chunk. */
        AAX_Result GetChunk (AAX_CTypeID type, std::vector<uint8_t>& data);
        /** A chunk as the host restores it; the data may be anything. */
        AAX_Result SetChunk (AAX_CTypeID type, const std::vector<uint8_t>& data);

        //==============================================================================
        /** Creates and initialises the GUI object. */
        AAX_Result OpenGUI();
        /** Attaches a view container of the host (its type and native window are the container's). */
        AAX_Result AttachView (AAX_IACFViewContainer_V2& container);
        AAX_Result DetachView();
        AAX_Result GetViewSize (AAX_Point& size);
        /** Uninitialises and releases the GUI object. */
        void CloseGUI();
        bool HasGUI() const noexcept { return mGUI != nullptr; }

    private:
        class InstanceUnknown;

        ModuleHost& mHost;
        int mChannels;
        RenderTransport mTransport;
        AnsweringAutomationDelegate mAutomation;
        std::unique_ptr<InstanceUnknown> mUnknown;
        AAX_IACFEffectParameters* mEffect = nullptr;
        AAX_IACFEffectGUI* mGUI = nullptr;
        AAX_CProcessProc mProcess = nullptr;
        AAX_Result mStatus = AAX_SUCCESS;
        std::string mStatusText;

        struct Field { std::string kind; AAX_CFieldIndex index; int64_t size; std::vector<uint64_t> storage; };
        std::vector<Field> mFields;
        std::vector<void*> mContext;
        std::vector<const float*> mInputs;
        std::vector<float*> mOutputs;
        int32_t mBlockSize = 0;
        size_t mPacketsSeen = 0;
    };

    //==============================================================================
    /** The state file of `vorn2 render --state-out/--state-in`: "V2ST", a 32-bit little-endian count,
        then per chunk its type, its size (both 32-bit little-endian) and its bytes. */
    std::vector<uint8_t> writeStateContainer (const std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>>& chunks);
    /** Reads a state file whole; false with a reason (nothing returned) when it is not one. */
    bool readStateContainer (const std::vector<uint8_t>& bytes, std::vector<std::pair<AAX_CTypeID, std::vector<uint8_t>>>& chunks,
                             std::string& error);

    /** Saves both chunks ('elck' then 'juce') of an instance into a state file's bytes. */
    AAX_Result saveInstanceState (ModuleInstance& instance, std::vector<uint8_t>& bytes);
    /** Restores a state file's chunks into an instance ('elck' then 'juce'); a file that is not a state
        file restores nothing, and when the module refuses a chunk the instance goes back to the state it
        had. The failing result, or 0. */
    AAX_Result restoreInstanceState (ModuleInstance& instance, const std::vector<uint8_t>& bytes, std::string& error);
}
