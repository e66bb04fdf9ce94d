// AAX_VComponentDescriptor: the wrapper over a host component descriptor.
#pragma once

#include "ACFPtr.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IACFDescription.h"

#include <memory>
#include <vector>

class AAX_IPropertyMap;

/** Creates a host component descriptor through the host's factory (throws ACF_E_POINTER when the host
    answers the factory query with nothing). Owns every property map it makes. */
class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    explicit AAX_VComponentDescriptor (IACFUnknown* pUnkHost);
    ~AAX_VComponentDescriptor() override;

    using AAX_IComponentDescriptor::AddProcessProc_Native;

    AAX_Result Clear() override;
    AAX_Result AddAudioIn (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddAudioOut (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddAudioBufferLength (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddSampleRate (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddClock (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddSideChainIn (AAX_CFieldIndex iFieldIndex) override;
    AAX_Result AddDataInPort (AAX_CFieldIndex iFieldIndex, uint32_t iPacketSize, AAX_EDataInPortType iPortType) override;
    AAX_Result AddAuxOutputStem (AAX_CFieldIndex iFieldIndex, int32_t iStemFormat, const char iNameUTF8[]) override;
    AAX_Result AddPrivateData (AAX_CFieldIndex iFieldIndex, int32_t iDataSize, uint32_t iOptions) override;
    AAX_Result AddTemporaryData (AAX_CFieldIndex iFieldIndex, uint32_t iDataElementSize) override;
    AAX_Result AddDMAInstance (AAX_CFieldIndex iFieldIndex, int32_t iDMAMode) override;
    AAX_Result AddMeters (AAX_CFieldIndex iFieldIndex, const AAX_CTypeID* iMeterIDs, uint32_t iMeterCount) override;
    AAX_Result AddMIDINode (AAX_CFieldIndex iFieldIndex, AAX_EMIDINodeType iNodeType, const char iNodeName[], uint32_t iChannelMask) override;
    AAX_Result AddReservedField (AAX_CFieldIndex iFieldIndex, uint32_t iFieldType) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_IPropertyMap* DuplicatePropertyMap (AAX_IPropertyMap* iPropertyMap) override;
    AAX_Result AddProcessProc_Native (AAX_CProcessProc iProcessProc, AAX_IPropertyMap* iProperties,
                                      AAX_CInstanceInitProc iInstanceInitProc, AAX_CBackgroundProc iBackgroundProc,
                                      AAX_CSelector* oProcID) override;
    AAX_Result AddProcessProc_TI (const char iDLLFileNameUTF8[], const char iProcessProcSymbol[], AAX_IPropertyMap* iProperties,
                                  const char iInstanceInitProcSymbol[], const char iBackgroundProcSymbol[],
                                  AAX_CSelector* oProcID) override;
    AAX_Result AddProcessProc (AAX_IPropertyMap* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize) override;

    /** The host descriptor's version-1 interface (what the effect descriptor passes on), or null. */
    IACFUnknown* GetIUnknown() const noexcept { return mIACFComponentDescriptor.Get(); }

private:
    AAX_Result ManuallyAddProcessProcs (AAX_IPropertyMap* iProperties, AAX_CSelector* oProcIDs, int32_t iProcIDsSize);
    /** The map to pass with the native procedure when it holds the audio-buffer-length property: a copy
        without that property, or the given map when no usable copy can be made. */
    AAX_IPropertyMap* CopyWithoutBufferLength (AAX_IPropertyMap* iProperties);

    ACFPtr<IACFUnknown>                    mUnkHost;
    ACFPtr<AAX_IACFComponentDescriptor>    mIACFComponentDescriptor;
    ACFPtr<AAX_IACFComponentDescriptor_V2> mIACFComponentDescriptorV2;
    ACFPtr<AAX_IACFComponentDescriptor_V3> mIACFComponentDescriptorV3;
    std::vector<std::unique_ptr<AAX_IPropertyMap>> mPropertyMaps;
};
