// AAX_VPageTable: the wrapper over a host page table.
#pragma once

#include "ACFPtr.h"
#include "AAX_IPageTable.h"

// Wraps a host page table behind AAX_IPageTable. Each overridden operation answers an AAX_Result,
// and counts, IDs and name variations come back through reference parameters, so callers check the
// result before reading them.
class AAX_VPageTable : public AAX_IPageTable
{
public:
    /** Queries page table versions 1 and 2 from the host object. */
    explicit AAX_VPageTable (IACFUnknown* pUnknown);
    // The two ACFPtr members release their host references after this destructor's body runs.
    ~AAX_VPageTable() override;

    AAX_Result Clear() override;
    AAX_Result Empty (AAX_CBoolean& oEmpty) const override;
    AAX_Result GetNumPages (int32_t& oNumPages) const override;
    AAX_Result InsertPage (int32_t iPage) override;
    AAX_Result RemovePage (int32_t iPage) override;
    AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& oNumParameterIDs) const override;
    AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) override;
    // The parameter ID is written into the caller's AAX_IString rather than returned as a pointer.
    AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterID) const override;
    AAX_Result MapParameterID (AAX_CParamID iParameterID, int32_t iPage, int32_t iIndex) override;
    AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIDs) const override;
    AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterID) const override;
    AAX_Result GetNumNameVariationsForParameter (AAX_CPageTableParamID iParameterID, int32_t& oNumVariations) const override;
    AAX_Result GetParameterNameVariationAtIndex (AAX_CPageTableParamID iParameterID, int32_t iIndex,
                                                 AAX_IString& oNameVariation, int32_t& oLength) const override;
    AAX_Result GetParameterNameVariationOfLength (AAX_CPageTableParamID iParameterID, int32_t iLength,
                                                  AAX_IString& oNameVariation) const override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter (AAX_CPageTableParamID iParameterID) override;
    AAX_Result SetParameterNameVariation (AAX_CPageTableParamID iParameterID, const AAX_IString& iNameVariation,
                                          int32_t iLength) override;

    /** Whether the host table offers version 1 (for callers that only act on a usable table). */
    bool HasVersion1() const noexcept { return static_cast<bool> (mIPageTable); }

private:
    // Version-1 interface; HasVersion1 reports whether it is held.
    ACFPtr<AAX_IACFPageTable>    mIPageTable;
    // Version-2 interface, kept in its own holder so that it is released independently of version
    // 1.
    ACFPtr<AAX_IACFPageTable_V2> mIPageTableV2;
};
