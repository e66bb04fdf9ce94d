// AAX_IPageTable: the library's interface to a host page table.
#pragma once

#include "AAX.h"
#include "AAX_IACFPageTable.h"

// AAX_IString is only taken by reference below, so a forward declaration is enough and this header
// needs no string header.
class AAX_IString;

/** Operations 1 to 9 need page table version 1, 10 to 17 version 2; each answers
    AAX_ERROR_UNIMPLEMENTED when its version is missing. */
class AAX_IPageTable
{
public:
    // Virtual so that deleting a page table through this interface runs the derived destructor.
    virtual ~AAX_IPageTable() {}

    // Pages are addressed by an int32_t index from here to RemovePage, and GetNumPages tells how
    // many pages there are to address.
    virtual AAX_Result Clear() = 0;                                                                             // 1
    virtual AAX_Result Empty (AAX_CBoolean& oEmpty) const = 0;                                                  // 2
    virtual AAX_Result GetNumPages (int32_t& oNumPages) const = 0;                                              // 3
    virtual AAX_Result InsertPage (int32_t iPage) = 0;                                                          // 4
    virtual AAX_Result RemovePage (int32_t iPage) = 0;                                                          // 5
    // Slots within a page are addressed by iIndex, the same page and index pair that
    // ClearMappedParameter, GetMappedParameterID and MapParameterID take.
    virtual AAX_Result GetNumMappedParameterIDs (int32_t iPage, int32_t& oNumParameterIDs) const = 0;           // 6
    virtual AAX_Result ClearMappedParameter (int32_t iPage, int32_t iIndex) = 0;                                // 7
    // The ID is written into the caller's string, which is how the method can stay const while
    // still returning text.
    virtual AAX_Result GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString& oParameterID) const = 0; // 8
    virtual AAX_Result MapParameterID (AAX_CParamID iParameterID, int32_t iPage, int32_t iIndex) = 0;           // 9
    virtual AAX_Result GetNumParametersWithNameVariations (int32_t& oNumParameterIDs) const = 0;                // 10
    virtual AAX_Result GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString& oParameterID) const = 0; // 11
    // Name-variation calls key parameters by AAX_CPageTableParamID, not the AAX_CParamID that
    // MapParameterID takes.
    virtual AAX_Result GetNumNameVariationsForParameter (AAX_CPageTableParamID iParameterID, int32_t& oNumVariations) const = 0; // 12
    // Returns the variation at iIndex together with its length in oLength, the same kind of length
    // that GetParameterNameVariationOfLength looks up and SetParameterNameVariation takes.
    virtual AAX_Result GetParameterNameVariationAtIndex (AAX_CPageTableParamID iParameterID, int32_t iIndex,
                                                         AAX_IString& oNameVariation, int32_t& oLength) const = 0; // 13
    virtual AAX_Result GetParameterNameVariationOfLength (AAX_CPageTableParamID iParameterID, int32_t iLength,
                                                          AAX_IString& oNameVariation) const = 0;               // 14
    virtual AAX_Result ClearParameterNameVariations() = 0;                                                      // 15
    virtual AAX_Result ClearNameVariationsForParameter (AAX_CPageTableParamID iParameterID) = 0;                // 16
    virtual AAX_Result SetParameterNameVariation (AAX_CPageTableParamID iParameterID, const AAX_IString& iNameVariation,
                                                  int32_t iLength) = 0;                                          // 17
};
