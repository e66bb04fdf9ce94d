// AAX_IPrivateDataAccess: the library's interface to direct access of an algorithm's private data.
#pragma once

#include "AAX.h"

class AAX_IPrivateDataAccess
{
public:
    virtual ~AAX_IPrivateDataAccess() {}

    virtual AAX_Result ReadPortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, void* oBuffer) = 0;        // 1
    virtual AAX_Result WritePortDirect (AAX_CFieldIndex iFieldIndex, uint32_t iOffset, uint32_t iSize, const void* iBuffer) = 0;  // 2
};
