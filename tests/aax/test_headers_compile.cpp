// Every header the framework's AAX wrapper includes must be self-contained and give what the wrapper
// uses; this unit includes them in the wrapper's order (AAX_Exports.cpp too, which a module's unit
// includes once) and uses the shapes it relies on.
#include <AAX_Version.h>

// Placed right after AAX_Version.h, so an SDK older than 2.3.0 stops here before any later header
// can fail with a less clear error.
static_assert (AAX_SDK_CURRENT_REVISION >= AAX_SDK_2p3p0_REVISION, "the wrapper needs 2.3.0 or higher");

#include <AAX_Exports.cpp>
#include <AAX_ICollection.h>
#include <AAX_IComponentDescriptor.h>
#include <AAX_IEffectDescriptor.h>
#include <AAX_IPropertyMap.h>
#include <AAX_CEffectParameters.h>
#include <AAX_Errors.h>
#include <AAX_CBinaryTaperDelegate.h>
#include <AAX_CBinaryDisplayDelegate.h>
#include <AAX_CLinearTaperDelegate.h>
#include <AAX_CNumberDisplayDelegate.h>
#include <AAX_CEffectGUI.h>
#include <AAX_IViewContainer.h>
#include <AAX_ITransport.h>
#include <AAX_IMIDINode.h>
#include <AAX_UtilsNative.h>
#include <AAX_Enums.h>
#include <AAX_IDescriptionHost.h>
#include <AAX_IFeatureInfo.h>
#include <AAX_UIDs.h>

#if defined (AAX_SDK_2p3p1_REVISION) && AAX_SDK_2p3p1_REVISION <= AAX_SDK_CURRENT_REVISION
 #include <AAX_Exception.h>
 #include <AAX_Assert.h>
#endif

#if defined (AAX_SDK_2p4p0_REVISION) && AAX_SDK_2p4p0_REVISION <= AAX_SDK_CURRENT_REVISION
 #error "transport-state notifications are not part of this library"
#endif

#include <AAX_CString.h>
#include <AAX_IController.h>
#include <AAX_IAutomationDelegate.h>

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace
{
    // Mirrors the wrapper's context layout with five pointer-sized members. Their order fixes the
    // field indices that the descriptor calls below use as port numbers.
    struct ContextLikeTheWrapper
    {
        float** inputChannels;
        float** outputChannels;
        int32_t* bufferSize;
        int32_t* bypass;
        void* pluginInstance;
    };

    enum ContextIDs
    {
        // AAX_FIELD_INDEX turns a member into its slot number, so the bypass and instance ports
        // follow the struct if its members move.
        bypassField = AAX_FIELD_INDEX (ContextLikeTheWrapper, bypass),
        instanceField = AAX_FIELD_INDEX (ContextLikeTheWrapper, pluginInstance)
    };

    // With five pointer members, bypass is the fourth slot (index 3) and pluginInstance the fifth
    // (index 4). Both asserts fail if a member is added or reordered above them.
    static_assert (bypassField == 3, "the bypass is field 3");
    static_assert (instanceField == 4, "fields count pointer slots");

    // The descriptor passes stem formats as int32_t and as AAX_CPropertyValue. These asserts pin
    // the enums' width so those casts keep every value.
    static_assert (std::is_same<std::underlying_type_t<AAX_EFrameRate>, int32_t>::value, "32-bit enum");
    static_assert (std::is_same<std::underlying_type_t<AAX_EStemFormat>, int32_t>::value, "32-bit enum");
    static_assert (sizeof (AAX_ESupportLevel) == sizeof (AAX_CPropertyValue), "read through a property value");
    // Needed by the copy-initialisation of converted from a string literal further down.
    static_assert (std::is_convertible<const char*, AAX_CString>::value, "a text converts to AAX_CString");

    // Its signature must match what AddProcessProc_Native accepts. Both arguments are ignored
    // because the function is only ever taken by address.
    void AAX_CALLBACK processLikeTheWrapper (ContextLikeTheWrapper* const instancesBegin[], const void* const instancesEnd)
    {
        (void) instancesBegin;
        (void) instancesEnd;
    }

    // Calls exactly as the wrapper makes them; only compiled, never run.
    [[maybe_unused]] void describeLikeTheWrapper (AAX_ICollection* collection, AAX_IComponentDescriptor& desc,
                                                  AAX_IEffectDescriptor& descriptor, const AAX_ITransport& transport,
                                                  AAX_IViewContainer* vc, AAX_IController* controller)
    {
        // Owns whatever the description host hands out, and stays empty when the collection gives
        // no host.
        std::unique_ptr<const AAX_IFeatureInfo> featureInfo;
        if (const auto* host = collection->DescriptionHost())
            featureInfo.reset (host->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));

        AAX_ESupportLevel supportLevel;
        // The property map is consulted only when the host says support is decided per property.
        if (featureInfo->SupportLevel (supportLevel) == AAX_SUCCESS && supportLevel == AAX_eSupportLevel_ByProperty)
        {
            std::unique_ptr<const AAX_IPropertyMap> props (featureInfo->AcquireProperties());
            AAX_EStemFormat stemFormat = AAX_eStemFormat_Stereo;
            // The stem format value itself is the property key. The answer lands in supportLevel
            // through the cast that the size assert above guards.
            if (props != nullptr && props->GetProperty ((AAX_EProperty) stemFormat, (AAX_CPropertyValue*) &supportLevel) != 0)
                (void) (supportLevel == AAX_eSupportLevel_Supported);
        }
        (void) (AAX_STEM_FORMAT_INDEX (AAX_eStemFormat_7_1_2) <= 12);
        (void) AAX_STEM_FORMAT_CHANNEL_COUNT (AAX_eStemFormat_Stereo);

        descriptor.AddName ("Vorn2");
        descriptor.AddCategory (AAX_ePlugInCategory_Dynamics);
        descriptor.AddResourceInfo (AAX_eResourceType_PageTable, "table.xml");
        // The process function goes in as a plain pointer with a proc-pointer ID, which exercises
        // the void* overload.
        descriptor.AddProcPtr ((void*) &processLikeTheWrapper, kAAX_ProcPtrID_Create_EffectGUI);
        // Meter properties are attached only when the descriptor hands out a map.
        if (auto* meterProperties = descriptor.NewPropertyMap())
        {
            meterProperties->AddProperty (AAX_eProperty_Meter_Type, AAX_eMeterType_Input);
            meterProperties->AddProperty (AAX_eProperty_Meter_Orientation, AAX_eMeterOrientation_TopRight);
            // The meter ID is computed as AAX_CTypeID from a base constant plus one, so the
            // addition must type-check against the header's ID type.
            descriptor.AddMeterDescription (0x4D657472 + static_cast<AAX_CTypeID> (1), "meter", meterProperties);
        }

        // Ports 0, 1 and 2 are the first three slots of ContextLikeTheWrapper: input channels,
        // output channels and buffer size.
        desc.AddAudioIn (0);
        desc.AddAudioOut (1);
        desc.AddAudioBufferLength (2);
        // The port size is sizeof (int32_t) because the bypass member points at an int32_t.
        desc.AddDataInPort (bypassField, sizeof (int32_t));
        desc.AddMIDINode (5, AAX_eMIDINodeType_LocalInput, "name", 0xffff);
        // Private data goes into the pluginInstance slot, index 4.
        desc.AddPrivateData (instanceField, 16);
        AAX_CTypeID meterIDs[1] = { 1 };
        // The count 1u matches the one-element meterIDs array.
        desc.AddMeters (6, meterIDs, 1u);
        desc.AddSideChainIn (7);
        desc.AddAuxOutputStem (0, static_cast<int32_t> (AAX_eStemFormat_Mono), "aux");
        AAX_IPropertyMap* const properties = desc.NewPropertyMap();
        properties->AddProperty (AAX_eProperty_ManufacturerID, 0x4D4C5131);
        properties->AddProperty (AAX_eProperty_CanBypass, true);
        properties->AddProperty (AAX_eProperty_InputStemFormat, static_cast<AAX_CPropertyValue> (AAX_eStemFormat_Mono));
        desc.AddProcessProc_Native (processLikeTheWrapper, properties);
        // The component is added only after its ports and process proc are described.
        descriptor.AddComponent (&desc);

        collection->AddEffect ("com.Morvenlabs.Vorn2", &descriptor);
        collection->SetManufacturerName ("Morvenlabs");
        collection->AddPackageName ("Vorn2");
        collection->SetPackageVersion (0x10200);

        double bpm = 0.0;
        int32_t num = 4, den = 4;
        bool playing = false;
        int64_t samples = 0, ticks = 0, loopStart = 0, loopEnd = 0;
        // These are out parameters, filled by the transport calls below.
        AAX_EFrameRate frameRate;
        int32_t offset, bars, beats;
        transport.GetCurrentTempo (&bpm);
        transport.GetCurrentMeter (&num, &den);
        transport.IsTransportPlaying (&playing);
        transport.GetTimelineSelectionStartPosition (&samples);
        transport.GetCurrentNativeSampleLocation (&samples);
        // Uses the sample position that the preceding call wrote into samples.
        transport.GetCustomTickPosition (&ticks, samples);
        transport.GetCurrentTickPosition (&ticks);
        // playing is reused as the bool out parameter; only the shape of the call matters here.
        transport.GetCurrentLoopPosition (&playing, &loopStart, &loopEnd);
        transport.GetTimeCodeInfo (&frameRate, &offset);
        transport.GetBarBeatPosition (&bars, &beats, &ticks, samples);

        uint32_t mods = 0;
        vc->GetModifiers (&mods);
        // Taking the member pointer checks HandleParameterMouseDown's exact name and signature,
        // not just that some overload accepts the arguments.
        auto method = &AAX_IViewContainer::HandleParameterMouseDown;
        (vc->*method) ("id", mods);
        AAX_Point size { 854.0f, 401.0f };
        vc->SetViewSize (size);
        (void) (vc->GetType() == AAX_eViewContainer_Type_HWND);
        (void) ((mods & AAX_eModifiers_Shift) != 0 || (mods & AAX_eModifiers_Alt) != 0);

        AAX_CSampleRate sampleRate = 0;
        controller->GetSampleRate (&sampleRate);
        AAX_EStemFormat inputStemFormat = AAX_eStemFormat_None;
        controller->GetInputStemFormat (&inputStemFormat);
        controller->SetSignalLatency (0);
        AAX_CBoolean isAudioSuite;
        controller->GetIsAudioSuite (&isAudioSuite);

        AAX_CString name ("Vorn2");
        AAX_CString converted = "text";
        // This binding requires AAX_CString to be usable as an AAX_IString reference.
        const AAX_IString& text = name;
        (void) text.Get();
        (void) converted;
        // 1 << 10 is 1024, so this pins AAX_eAudioBufferLength_Max at 10.
        static_assert ((1 << AAX_eAudioBufferLength_Max) == 1024, "largest block");
        (void) (AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax
                | AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryRightMinLeftMax);
    }
}

// Pins the combined flag values, so a change to any orientation enumerator in the header shows up
// here.
TEST (WrapperHeaders, OrientationOfAnInvertedParameterIs19AndOfANormalOne0)
{
    EXPECT_EQ (19, AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax
                       | AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryRightMinLeftMax);
    EXPECT_EQ (0, AAX_eParameterOrientation_LeftMinRightMax | AAX_eParameterOrientation_BottomMinTopMax
                      | AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryLeftMinRightMax);
}

// For stereo the index is 1 and the channel count 2. The None format has no channels and an index
// of -100.
TEST (WrapperHeaders, StemFormatMacrosSplitIndexAndChannelCount)
{
    EXPECT_EQ (1, AAX_STEM_FORMAT_INDEX (AAX_eStemFormat_Stereo));
    EXPECT_EQ (2, AAX_STEM_FORMAT_CHANNEL_COUNT (AAX_eStemFormat_Stereo));
    EXPECT_EQ (-100, AAX_STEM_FORMAT_INDEX (AAX_eStemFormat_None));
    EXPECT_EQ (0, AAX_STEM_FORMAT_CHANNEL_COUNT (AAX_eStemFormat_None));
    // 7.0.2 must sort above index 12, which the compiled check on 7.1.2 also relies on.
    EXPECT_GT (AAX_STEM_FORMAT_INDEX (AAX_eStemFormat_7_0_2), 12);
}
