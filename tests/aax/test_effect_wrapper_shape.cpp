// The framework's AAX wrapper derives from the effect-parameters and GUI bases and must compile
// against them unmodified. This unit includes the headers the wrapper includes for them and
// declares the same overrides with the same signatures and uses the same members, so a change of
// shape in the bases fails here first.
#include <AAX_CEffectParameters.h>
#include <AAX_CBinaryTaperDelegate.h>
#include <AAX_CBinaryDisplayDelegate.h>
#include <AAX_CLinearTaperDelegate.h>
#include <AAX_CNumberDisplayDelegate.h>
#include <AAX_CEffectGUI.h>
#include <AAX_IViewContainer.h>
#include <AAX_ITransport.h>
#include <AAX_Enums.h>
#include <AAX_UIDs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Every override keeps the base's signature and either forwards to the base or answers a fixed
    // value, so the class both compiles against the base and runs without a real host.
    class ShapedProcessor : public AAX_CEffectParameters
    {
    public:
        // Static factory in the callback form a create procedure takes, handing back the base
        // pointer.
        static AAX_CEffectParameters* AAX_CALLBACK Create() { return new ShapedProcessor(); }

        // Stores the base's own chunk count as the index of the extra chunk, so it comes right
        // after the base's chunks; the test expects 1.
        ShapedProcessor() { AAX_CEffectParameters::GetNumberOfChunks (&juceChunkIndex); }
        ~ShapedProcessor() override = default;

        AAX_Result Uninitialize() override { return AAX_CEffectParameters::Uninitialize(); }

        // Sample rate, stem format and AudioSuite state are read through the controller only to
        // exercise those calls and are discarded; the bypass parameter is then built as the
        // sample's MakeParameter builds it, but with four orientation flags.
        AAX_Result EffectInit() override
        {
            AAX_CSampleRate sampleRate = 0;
            Controller()->GetSampleRate (&sampleRate);
            Controller()->SetSignalLatency (0);
            AAX_EStemFormat format = AAX_eStemFormat_None;
            Controller()->GetInputStemFormat (&format);
            AAX_CBoolean audioSuite = 0;
            Controller()->GetIsAudioSuite (&audioSuite);

            const std::string bypassID (cDefaultMasterBypassID);
            auto* parameter = new AAX_CParameter<float> (bypassID.c_str(), AAX_CString ("Master Bypass"), 0.0f,
                                                         AAX_CLinearTaperDelegate<float, 0>(),
                                                         AAX_CNumberDisplayDelegate<float, 3>(), true);
            parameter->AddShortenedName ("Mast");
            parameter->SetNumberOfSteps ((uint32_t) 2);
            parameter->SetType (true ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous);
            parameter->SetOrientation (AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax
                                       | AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryRightMinLeftMax);
            mParameterManager.AddParameter (parameter);
            mPacketDispatcher.RegisterPacket (cDefaultMasterBypassID, 3);
            return AAX_SUCCESS;
        }

        // One chunk more than the base: with juceChunkIndex at 1 this answers 2.
        AAX_Result GetNumberOfChunks (int32_t* numChunks) const override { *numChunks = juceChunkIndex + 1; return AAX_SUCCESS; }

        // Only the index saved at construction maps to kJuce; every other index goes to the base,
        // so the base's chunk IDs keep their own indices.
        AAX_Result GetChunkIDFromIndex (int32_t index, AAX_CTypeID* chunkID) const override
        {
            if (index != juceChunkIndex)
                return AAX_CEffectParameters::GetChunkIDFromIndex (index, chunkID);
            *chunkID = kJuce;
            return AAX_SUCCESS;
        }

        AAX_Result GetChunkSize (AAX_CTypeID chunkID, uint32_t* oSize) const override
        {
            if (chunkID != kJuce)
                return AAX_CEffectParameters::GetChunkSize (chunkID, oSize);
            *oSize = 4;
            return AAX_SUCCESS;
        }

        // Writes 4 bytes and sets fSize itself; the caller's chunk must have room for at least the
        // 4 bytes GetChunkSize reports.
        AAX_Result GetChunk (AAX_CTypeID chunkID, AAX_SPlugInChunk* oChunk) const override
        {
            if (chunkID != kJuce)
                return AAX_CEffectParameters::GetChunk (chunkID, oChunk);
            oChunk->fSize = 4;
            std::memcpy (oChunk->fData, "juce", 4);
            return AAX_SUCCESS;
        }

        // Keeps exactly fSize incoming bytes, so a GetChunk then SetChunk round trip leaves the
        // same 4 bytes in lastJuceChunk.
        AAX_Result SetChunk (AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override
        {
            if (chunkID != kJuce)
                return AAX_CEffectParameters::SetChunk (chunkID, chunk);
            lastJuceChunk.assign ((const char*) chunk->fData, (size_t) chunk->fSize);
            return AAX_SUCCESS;
        }

        AAX_Result ResetFieldData (AAX_CFieldIndex, void*, uint32_t) const override { return AAX_SUCCESS; }

        AAX_Result GetNumberOfChanges (int32_t* numChanges) const override
        {
            const auto result = AAX_CEffectParameters::GetNumberOfChanges (numChanges);
            *numChanges += 0;
            return result;
        }

        AAX_Result UpdateParameterNormalizedValue (AAX_CParamID paramID, double value, AAX_EUpdateSource source) override
        {
            return AAX_CEffectParameters::UpdateParameterNormalizedValue (paramID, value, source);
        }

        AAX_Result GetParameterValueFromString (AAX_CParamID paramID, double* result, const AAX_IString& text) const override
        {
            return AAX_CEffectParameters::GetParameterValueFromString (paramID, result, text);
        }

        // These getters answer constants without looking up the parameter: an empty string, 2
        // steps, 0.0 for value and default.
        AAX_Result GetParameterStringFromValue (AAX_CParamID, double, AAX_IString* result, int32_t) const override { result->Set (""); return AAX_SUCCESS; }
        AAX_Result GetParameterNumberofSteps (AAX_CParamID, int32_t* result) const { *result = 2; return AAX_SUCCESS; }
        AAX_Result GetParameterNormalizedValue (AAX_CParamID, double* result) const override { *result = 0.0; return AAX_SUCCESS; }

        // Writes straight to the parameter as a float; an unknown ID is ignored and still reports
        // success.
        AAX_Result SetParameterNormalizedValue (AAX_CParamID paramID, double newValue) override
        {
            if (auto* p = mParameterManager.GetParameterByID (paramID))
                p->SetValueWithFloat ((float) newValue);
            return AAX_SUCCESS;
        }

        // Ignores the delta and only reapplies the bypass shape through Sync to a parameter that
        // exists.
        AAX_Result SetParameterNormalizedRelative (AAX_CParamID paramID, double) override
        {
            if (auto* p = mParameterManager.GetParameterByID (paramID))
                Sync (p);
            return AAX_SUCCESS;
        }

        AAX_Result GetParameterNameOfLength (AAX_CParamID, AAX_IString* result, int32_t) const override { result->Set (""); return AAX_SUCCESS; }
        AAX_Result GetParameterName (AAX_CParamID, AAX_IString* result) const override { result->Set (""); return AAX_SUCCESS; }
        AAX_Result GetParameterDefaultNormalizedValue (AAX_CParamID, double* result) const override { *result = 0.0; return AAX_SUCCESS; }

        // Counts the notification in the base's change counter before the base handles it.
        AAX_Result NotificationReceived (AAX_CTypeID type, const void* data, uint32_t size) override
        {
            ++mNumPlugInChanges;
            return AAX_CEffectParameters::NotificationReceived (type, data, size);
        }

        AAX_Result GetCurveData (AAX_CTypeID, const float*, uint32_t, float*) const override                   { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetCurveDataMeterIds (AAX_CTypeID, uint32_t*, uint32_t*) const override                    { return AAX_ERROR_UNIMPLEMENTED; }
        AAX_Result GetCurveDataDisplayRange (AAX_CTypeID, float*, float*, float*, float*) const override     { return AAX_ERROR_UNIMPLEMENTED; }

        // Forces name, type, step count and default to the bypass shape, writing each only where
        // it differs, so a second call on a matching parameter changes nothing.
        void Sync (AAX_IParameter* aaxParam)
        {
            if (aaxParam->Name() != "Master Bypass")
                aaxParam->SetName (AAX_CString ("Master Bypass"));
            if (aaxParam->GetType() != AAX_eParameterType_Discrete)
                aaxParam->SetType (AAX_eParameterType_Discrete);
            if (aaxParam->GetNumberOfSteps() != 2u)
                aaxParam->SetNumberOfSteps (2u);
            if (static_cast<float> (aaxParam->GetNormalizedDefaultValue()) != 0.0f)
                aaxParam->SetNormalizedDefaultValue (0.0f);
        }

        // Reads the tempo and discards it; Transport() is dereferenced directly, so it must return
        // an object here.
        void Position() const
        {
            const AAX_ITransport& transport = *Transport();
            double bpm = 0;
            transport.GetCurrentTempo (&bpm);
        }

        static constexpr AAX_CTypeID kJuce = 0x6A756365;   // 'juce'
        int32_t juceChunkIndex = 0;
        std::string lastJuceChunk;
    };

    // Overrides the base's view hooks and reads container, effect and transport only through the
    // base accessors.
    class ShapedGUI : public AAX_CEffectGUI
    {
    public:
        static AAX_IEffectGUI* AAX_CALLBACK Create() { return new ShapedGUI(); }
        // A virtual call from the destructor runs this class's own DeleteViewContainer, which only
        // clears the flag.
        ~ShapedGUI() override { DeleteViewContainer(); }

        // True once the base's effect object is this processor type; the trailing OR keeps it true
        // on later calls.
        void CreateViewContents() override { made = dynamic_cast<ShapedProcessor*> (GetEffectParameters()) != nullptr || made; }

        // Builds the contents first, then counts as attached only for a window-handle container
        // with a native pointer.
        void CreateViewContainer() override
        {
            CreateViewContents();
            if (void* native = GetViewContainerPtr())
                attachedToWindow = GetViewContainerType() == AAX_eViewContainer_Type_HWND && native != nullptr;
        }

        void DeleteViewContainer() override { attachedToWindow = false; }

        AAX_Result GetViewSize (AAX_Point* viewSize) const override { *viewSize = { 854.0f, 401.0f }; return AAX_SUCCESS; }
        AAX_Result ParameterUpdated (AAX_CParamID) override { return AAX_SUCCESS; }
        AAX_Result SetControlHighlightInfo (AAX_CParamID, AAX_CBoolean isHighlighted, AAX_EHighlightColor) override
        {
            // Success only when turning a highlight on; clearing one answers
            // AAX_ERROR_NULL_OBJECT.
            return isHighlighted != 0 ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
        }

        int Modifiers() const
        {
            // Stays 0 with no container attached; the const_cast is needed because in this const
            // method the accessor yields a const container.
            uint32_t mods = 0;
            if (auto* viewContainer = GetViewContainer())
                const_cast<AAX_IViewContainer*> (viewContainer)->GetModifiers (&mods);
            return (int) mods;
        }

        // 0 when the base's effect object is this processor type, otherwise -1.
        int IndexOf() const { return dynamic_cast<const ShapedProcessor*> (GetEffectParameters()) != nullptr ? 0 : -1; }

        void Mouse()
        {
            if (auto* vc = GetViewContainer())
            {
                uint32_t mods = 0;
                vc->GetModifiers (&mods);
                // Calls the mouse-down handler through a member pointer, so the container
                // interface must still declare it with this signature; the bypass is named by its
                // ID string.
                auto method = &AAX_IViewContainer::HandleParameterMouseDown;
                (vc->*method) ("MasterBypassID", mods);
                GetViewContainer()->SetViewSize (AAX_Point { 1.0f, 2.0f });
            }
        }

        bool made = false;
        bool attachedToWindow = false;
    };
}

TEST (WrapperShape, the_wrapper_shaped_classes_build_and_run_on_the_bases)
{
    auto* effect = ShapedProcessor::Create();
    EXPECT_EQ (static_cast<ShapedProcessor*> (effect)->juceChunkIndex, 1) << "the base reports one chunk";

    // The AddRef and Release pairs go through the same interface casts a host uses, so both bases
    // must expose them this way.
    AAX_IEffectGUI* gui = ShapedGUI::Create();
    static_cast<AAX_IACFEffectGUI*> (gui)->AddRef();
    static_cast<AAX_IACFEffectGUI*> (gui)->Release();
    static_cast<AAX_IACFEffectParameters*> (effect)->AddRef();
    static_cast<AAX_IACFEffectParameters*> (effect)->Release();
}
