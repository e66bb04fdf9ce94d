// Base types of the AAX binding library: the numbers, identifiers and small structs that cross the
// host boundary, and the macros the plug-in's description code uses.
#pragma once

#include <cstddef>
#include <cstdint>

/** Result of every AAX operation: 0 is success, failures are negative (see AAX_Errors.h). */
typedef int32_t AAX_Result;

/** A four-character code stored as a 32-bit number, e.g. 'elck'. */
typedef uint32_t AAX_CTypeID;

/** A parameter identifier: a zero-terminated text of at most 31 characters. */
typedef const char* AAX_CParamID;

/** An effect identifier, e.g. "com.Morvenlabs.Vorn2". */
typedef const char* AAX_CEffectID;

/** A boolean as it crosses the host boundary: 0 is false, anything else true. */
typedef uint8_t AAX_CBoolean;

/** Index of a field in an algorithm context (the context's pointer slots counted from 0). */
typedef int32_t AAX_CFieldIndex;

/** The value of a description property. */
typedef int32_t AAX_CPropertyValue;

/** The identifier the host gives a registered process procedure. */
typedef uint32_t AAX_CSelector;

/** Sample rate in hertz. */
typedef double AAX_CSampleRate;

/** A sample position on the host's time line. */
typedef int64_t AAX_CTimeOfDay;

/** A counter of the host's transport (automation time stamps). */
typedef int64_t AAX_CTransportCounter;

/** The platform a plug-in build targets. */
typedef int32_t AAX_CTargetPlatform;

/** Identifies the kind of procedure pointer given to AAX_IEffectDescriptor::AddProcPtr. */
typedef const char* AAX_CProcPtrID;

/** The native process procedure in its untyped form. */
typedef void (*AAX_CProcessProc) (void* const inInstancesBegin[], const void* inInstancesEnd);

/** Optional per-instance initialisation procedure of the native algorithm. */
typedef int32_t (*AAX_CInstanceInitProc) (const void* inInstanceContext, int32_t inAction);

/** Optional background procedure of the native algorithm. */
typedef int32_t (*AAX_CBackgroundProc) ();

/** Calling convention of callbacks handed to the host (the platform's default here). */
#ifndef AAX_CALLBACK
 #define AAX_CALLBACK
#endif

/** The index of a pointer-sized field in an algorithm context, usable as a constant expression. */
#define AAX_FIELD_INDEX(aContextType, aMember) \
    ((AAX_CFieldIndex) (offsetof (aContextType, aMember) / sizeof (void*)))

/** A size of a view in pixels: vertical first, then horizontal. */
struct AAX_Point
{
    float vert;
    float horz;
};

inline bool operator== (const AAX_Point& a, const AAX_Point& b) { return a.vert == b.vert && a.horz == b.horz; }
inline bool operator!= (const AAX_Point& a, const AAX_Point& b) { return ! (a == b); }

/** Identifies one plug-in type: manufacturer, product and plug-in codes. */
struct AAX_SPlugInIdentifierTriad
{
    AAX_CTypeID mManufacturerID;
    AAX_CTypeID mProductID;
    AAX_CTypeID mPlugInID;
};

/** The chunk record the host passes for state chunks. The host owns the memory; fData holds
    fSize bytes. */
struct AAX_SPlugInChunk
{
    int32_t     fSize;          ///< number of bytes in the data area
    int32_t     fVersion;
    AAX_CTypeID fManID;         ///< identification fields: not read or written by the library
    AAX_CTypeID fProdID;
    AAX_CTypeID fPlugID;
    AAX_CTypeID fChunkID;       ///< chunk type, e.g. 'elck'
    char        fName[32];      ///< zero-filled name
    char        fData[1];       ///< start of the data area
};

/** The name the library uses for the chunk record. */
typedef AAX_SPlugInChunk AAX_SChunkRecord;

static_assert (offsetof (AAX_SPlugInChunk, fVersion) == 4, "chunk record layout");
static_assert (offsetof (AAX_SPlugInChunk, fChunkID) == 20, "chunk record layout");
static_assert (offsetof (AAX_SPlugInChunk, fName) == 24, "chunk record layout");
static_assert (offsetof (AAX_SPlugInChunk, fData) == 56, "chunk record layout");

/** One MIDI message with its time stamp within the block. */
struct AAX_CMidiPacket
{
    uint32_t      mTimestamp;
    uint32_t      mLength;
    unsigned char mData[4];
    AAX_CBoolean  mIsImmediate;
};

/** A buffer of MIDI packets. */
struct AAX_CMidiStream
{
    uint32_t         mBufferSize;
    AAX_CMidiPacket* mBuffer;
};
