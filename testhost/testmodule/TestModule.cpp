// A small module that stands in for Vorn2.aaxdll until the real one is built: its description function
// repeats the calls the framework's AAX wrapper makes (feature query, names, category, create procedures,
// one component per supported format pair, then the effect's identity), and a script switch makes it
// refuse or throw instead. Its create procedures make a bare component object, so that a host can watch
// the module's live-object count.
#include <AAX_Exports.cpp>

#include <AAX_ICollection.h>
#include <AAX_IComponentDescriptor.h>
#include <AAX_IDescriptionHost.h>
#include <AAX_IEffectDescriptor.h>
#include <AAX_IFeatureInfo.h>
#include <AAX_IPropertyMap.h>
#include <AAX_Errors.h>
#include <AAX_Exception.h>
#include <AAX_UIDs.h>
#include <CACFUnknown.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace
{
    /** What the description function does; set by the host through Vorn2TestModule_SetScript. */
    enum Script : int
    {
        describe = 0,        // describe the effect as the framework does
        refuse = 1,          // answer AAX_ERROR_NULL_OBJECT without describing
        throwStandard = 2,   // throw a standard exception in the middle of describing
        throwResult = 3,     // throw a result code (a component result) in the middle of describing
        refuseWithCode = 4   // answer the plug-in code -20700
    };

    std::atomic<int> gScript { describe };

    struct Context
    {
        float** inputChannels;
        float** outputChannels;
        int32_t* bufferSize;
        int32_t* bypass;
        void* pluginInstance;
        int32_t* isPrepared;
        float* const* meterTapBuffers;
        int32_t* sideChainBuffers;
    };

    enum Fields
    {
        inputChannels    = AAX_FIELD_INDEX (Context, inputChannels),
        outputChannels   = AAX_FIELD_INDEX (Context, outputChannels),
        bufferSize       = AAX_FIELD_INDEX (Context, bufferSize),
        bypass           = AAX_FIELD_INDEX (Context, bypass),
        pluginInstance   = AAX_FIELD_INDEX (Context, pluginInstance),
        preparedFlag     = AAX_FIELD_INDEX (Context, isPrepared),
        meterTapBuffers  = AAX_FIELD_INDEX (Context, meterTapBuffers),
        sideChainBuffers = AAX_FIELD_INDEX (Context, sideChainBuffers)
    };

    void AAX_CALLBACK processCallback (Context* const instancesBegin[], const void* const instancesEnd)
    {
        (void) instancesBegin;
        (void) instancesEnd;
    }

    class TestComponentInterface : public IACFUnknown
    {
    protected:
        ~TestComponentInterface() = default;
    };

    /** A bare component object: answers only IACFUnknown. */
    class TestComponent : public TestComponentInterface, public CACFUnknown
    {
    public:
        ACF_DECLARE_STANDARD_UNKNOWN()
    };

    IACFUnknown* AAX_CALLBACK createEffectParameters() { return new TestComponent(); }
    IACFUnknown* AAX_CALLBACK createEffectGUI() { return new TestComponent(); }

    bool hostSupportsStemFormat (AAX_EStemFormat stemFormat, const AAX_IFeatureInfo* featureInfo)
    {
        if (featureInfo != nullptr)
        {
            AAX_ESupportLevel supportLevel;
            if (featureInfo->SupportLevel (supportLevel) == AAX_SUCCESS && supportLevel == AAX_eSupportLevel_ByProperty)
            {
                std::unique_ptr<const AAX_IPropertyMap> props (featureInfo->AcquireProperties());
                if (props != nullptr && props->GetProperty ((AAX_EProperty) stemFormat, (AAX_CPropertyValue*) &supportLevel) != 0)
                    return supportLevel == AAX_eSupportLevel_Supported;
            }
        }
        return AAX_STEM_FORMAT_INDEX (stemFormat) <= 12;
    }

    void describeComponent (AAX_IComponentDescriptor& desc, AAX_EStemFormat format, int32_t pluginID, int32_t audioSuiteID)
    {
        desc.AddAudioIn (inputChannels);
        desc.AddAudioOut (outputChannels);
        desc.AddAudioBufferLength (bufferSize);
        desc.AddDataInPort (bypass, sizeof (int32_t));
        desc.AddPrivateData (pluginInstance, sizeof (void*));
        desc.AddPrivateData (preparedFlag, sizeof (int32_t));
        desc.AddPrivateData (meterTapBuffers, sizeof (uintptr_t));

        AAX_IPropertyMap* const properties = desc.NewPropertyMap();
        if (gScript.load() == throwStandard)
            throw std::runtime_error ("scripted failure while describing");
        if (gScript.load() == throwResult)
            throw (int32_t) 0x80000005;

        properties->AddProperty (AAX_eProperty_ManufacturerID, 0x4D4C5131);   // 'MLQ1'
        properties->AddProperty (AAX_eProperty_ProductID, 0x76726E32);        // 'vrn2'
        properties->AddProperty (AAX_eProperty_CanBypass, true);
        properties->AddProperty (AAX_eProperty_InputStemFormat, static_cast<AAX_CPropertyValue> (format));
        properties->AddProperty (AAX_eProperty_OutputStemFormat, static_cast<AAX_CPropertyValue> (format));
        properties->AddProperty (AAX_eProperty_PlugInID_Native, pluginID);
        properties->AddProperty (AAX_eProperty_PlugInID_AudioSuite, audioSuiteID);
        properties->AddProperty (AAX_eProperty_Constraint_MultiMonoSupport, true);
        desc.AddPrivateData (sideChainBuffers, sizeof (uintptr_t));
        desc.AddProcessProc_Native (processCallback, properties);
    }
}

extern "C" __attribute__ ((visibility ("default"))) void Vorn2TestModule_SetScript (int script)
{
    gScript.store (script);
}

AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    if (gScript.load() == refuse)
        return AAX_ERROR_NULL_OBJECT;
    if (gScript.load() == refuseWithCode)
        return -20700;

    std::unique_ptr<const AAX_IFeatureInfo> stemFormatFeatureInfo;
    if (const auto* hostDescription = collection->DescriptionHost())
        stemFormatFeatureInfo.reset (hostDescription->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat));

    auto* descriptor = collection->NewDescriptor();
    if (descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    descriptor->AddName ("Vorn2");
    descriptor->AddCategory (AAX_ePlugInCategory_Dynamics);
    descriptor->AddProcPtr ((void*) &createEffectGUI, kAAX_ProcPtrID_Create_EffectGUI);
    descriptor->AddProcPtr ((void*) &createEffectParameters, kAAX_ProcPtrID_Create_EffectParameters);

    // The framework offers every format; this plug-in takes mono in and out, and stereo in and out.
    struct Pair { AAX_EStemFormat format; int32_t pluginID; int32_t audioSuiteID; };
    const Pair pairs[] = { { AAX_eStemFormat_Mono, 0x6A636262, 0x6A796262 }, { AAX_eStemFormat_Stereo, 0x6A636363, 0x6A796363 } };
    for (const auto& pair : pairs)
    {
        if (! hostSupportsStemFormat (pair.format, stemFormatFeatureInfo.get()))
            continue;
        if (auto* desc = descriptor->NewComponentDescriptor())
        {
            describeComponent (*desc, pair.format, pair.pluginID, pair.audioSuiteID);
            descriptor->AddComponent (desc);
        }
    }

    collection->AddEffect ("com.Morvenlabs.Vorn2", descriptor);
    collection->SetManufacturerName ("Morvenlabs");
    collection->AddPackageName ("Vorn2");
    collection->AddPackageName ("Vorn2");
    collection->SetPackageVersion (0x10200);
    return AAX_SUCCESS;
}
