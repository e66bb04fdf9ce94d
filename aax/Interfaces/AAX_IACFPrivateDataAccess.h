// The host's direct access to an algorithm's private data.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

/** Slots 3 and 4. */
class AAX_IACFPrivateDataAccess : public IACFUnknown
{
public:
    virtual AAX_Result ACFMETHODCALLTYPE ReadPortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, void* oBuffer) = 0;        // 3
    virtual AAX_Result ACFMETHODCALLTYPE WritePortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, const void* iBuffer) = 0;  // 4
protected:
    ~AAX_IACFPrivateDataAccess() = default;
};
