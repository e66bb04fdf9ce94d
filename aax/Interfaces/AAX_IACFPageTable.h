// The host's page table (the mapping of parameters to control-surface pages), two versions.
#pragma once

#include "AAX.h"
#include "ACFUnknown.h"

// A forward declaration is enough because AAX_IString appears here only as a pointer or a
// reference.
class AAX_IString;

/** A parameter identifier as the page table names it. */
typedef const char* AAX_CPageTableParamID;

/** Version 1: slots 3 to 11. */
class AAX_IACFPageTable : public IACFUnknown
{
public:
    // Slots follow declaration order after IACFUnknown's 0 to 2, so reordering changes what the
    // host calls. Every query answers its value through an out pointer and keeps the return for
    // the result code.
    virtual AAX_Result ACFMETHODCALLTYPE Clear() = 0;                                                              // 3
    virtual AAX_Result ACFMETHODCALLTYPE Empty (AAX_CBoolean* oEmpty) = 0;                                         // 4
    virtual AAX_Result ACFMETHODCALLTYPE GetNumPages (int32_t* oNumPages) = 0;                                     // 5
    // Pages are addressed by an int32_t index, and the mapping calls below address a single entry
    // as a page and index pair.
    virtual AAX_Result ACFMETHODCALLTYPE InsertPage (int32_t iPage) = 0;                                           // 6
    virtual AAX_Result ACFMETHODCALLTYPE RemovePage (int32_t iPage) = 0;                                           // 7
    virtual AAX_Result ACFMETHODCALLTYPE GetNumMappedParameterIDs (int32_t iPage, int32_t* oNumParameterIDs) = 0;  // 8
    virtual AAX_Result ACFMETHODCALLTYPE ClearMappedParameter (int32_t iPage, int32_t iIndex) = 0;                 // 9
    // The caller supplies the string object, and the callee fills it with the ID mapped at that
    // page and index.
    virtual AAX_Result ACFMETHODCALLTYPE GetMappedParameterID (int32_t iPage, int32_t iIndex, AAX_IString* oParameterID) = 0; // 10
    // Takes an AAX_CParamID, while the version 2 methods name parameters with the
    // AAX_CPageTableParamID typedef.
    virtual AAX_Result ACFMETHODCALLTYPE MapParameterID (AAX_CParamID iParameterID, int32_t iPage, int32_t iIndex) = 0; // 11
protected:
    ~AAX_IACFPageTable() = default;
};

/** Version 2: slots 12 to 19, the name variations of parameters. */
class AAX_IACFPageTable_V2 : public AAX_IACFPageTable
{
public:
    // Version 2 methods come after slot 11, so version 1 slots keep their positions for older
    // callers.
    virtual AAX_Result ACFMETHODCALLTYPE GetNumParametersWithNameVariations (int32_t* oNumParameterIDs) = 0;       // 12
    virtual AAX_Result ACFMETHODCALLTYPE GetNameVariationParameterIDAtIndex (int32_t iIndex, AAX_IString* oParameterID) = 0; // 13
    virtual AAX_Result ACFMETHODCALLTYPE GetNumNameVariationsForParameter (AAX_CPageTableParamID iParameterID, int32_t* oNumVariations) = 0; // 14
    // A variation is reached by index here, and the call answers both its text and its length.
    virtual AAX_Result ACFMETHODCALLTYPE GetParameterNameVariationAtIndex (AAX_CPageTableParamID iParameterID, int32_t iIndex,
                                                                           AAX_IString* oNameVariation, int32_t* oLength) = 0; // 15
    // The same variations can be looked up by length instead of index.
    virtual AAX_Result ACFMETHODCALLTYPE GetParameterNameVariationOfLength (AAX_CPageTableParamID iParameterID, int32_t iLength,
                                                                            AAX_IString* oNameVariation) = 0; // 16
    virtual AAX_Result ACFMETHODCALLTYPE ClearParameterNameVariations() = 0;                                      // 17
    virtual AAX_Result ACFMETHODCALLTYPE ClearNameVariationsForParameter (AAX_CPageTableParamID iParameterID) = 0; // 18
    // The variation text comes by const reference, and its length is given separately, matching
    // the length key used by slot 16.
    virtual AAX_Result ACFMETHODCALLTYPE SetParameterNameVariation (AAX_CPageTableParamID iParameterID, const AAX_IString& iNameVariation,
                                                                    int32_t iLength) = 0;                         // 19
protected:
    // Protected and non-virtual, so the object cannot be deleted through a V2 pointer.
    ~AAX_IACFPageTable_V2() = default;
};
