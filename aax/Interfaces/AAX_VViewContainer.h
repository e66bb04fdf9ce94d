// AAX_VViewContainer: the wrapper over the host's view container.
#pragma once

#include "AAX_IViewContainer.h"
#include "AAX_IACFViewContainer.h"

/** Holds the container's two interface versions. The destructor detaches them without releasing: the
    host's container is never released by the library. Version-1 operations answer 0, null or
    AAX_ERROR_UNIMPLEMENTED without a host container. */
class AAX_VViewContainer : public AAX_IViewContainer
{
public:
    explicit AAX_VViewContainer (IACFUnknown* pUnknown);
    ~AAX_VViewContainer() override;

    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers (uint32_t* oModifiers) override;
    AAX_Result SetViewSize (const AAX_Point& iSize) override;
    AAX_Result HandleParameterMouseDown (AAX_CParamID iParamID, uint32_t iModifiers) override;
    AAX_Result HandleParameterMouseDrag (AAX_CParamID iParamID, uint32_t iModifiers) override;
    AAX_Result HandleParameterMouseUp (AAX_CParamID iParamID, uint32_t iModifiers) override;
    AAX_Result HandleMultipleParametersMouseDown (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
    AAX_Result HandleMultipleParametersMouseDrag (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;
    AAX_Result HandleMultipleParametersMouseUp (const AAX_CParamID* iParamIDs, uint32_t iNumOfParams, uint32_t iModifiers) override;

private:
    AAX_IACFViewContainer*    mIViewContainer = nullptr;
    AAX_IACFViewContainer_V2* mIViewContainerV2 = nullptr;
};
