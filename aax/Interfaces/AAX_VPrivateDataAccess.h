// AAX_VPrivateDataAccess: the wrapper over the host's private-data access.
#pragma once

#include "AAX_IPrivateDataAccess.h"
#include "AAX_IACFPrivateDataAccess.h"

/** Queries the interface once; the destructor leaves it unreleased (the host's object outlives the
    timer call that builds this wrapper). */
class AAX_VPrivateDataAccess : public AAX_IPrivateDataAccess
{
public:
    explicit AAX_VPrivateDataAccess (IACFUnknown* pUnknown);
    ~AAX_VPrivateDataAccess() override;

    AAX_Result ReadPortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, void* oBuffer) override;
    AAX_Result WritePortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, const void* iBuffer) override;

private:
    AAX_IACFPrivateDataAccess* mIPrivateDataAccess = nullptr;
};
