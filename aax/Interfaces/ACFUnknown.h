// The host's component framework as the module sees it: 16-byte interface IDs, the reference-counted
// interface IACFUnknown and the few host interfaces that create and describe components.
#pragma once

#include <cstdint>
#include <cstring>

typedef int32_t  acfResult;
typedef uint32_t acfUInt32;
typedef uint64_t acfUInt64;

/** Component-framework results (32-bit, not AAX_Result). */
constexpr acfResult ACF_OK            = 0;
constexpr acfResult ACF_E_NOINTERFACE = (acfResult) 0x80000004u;  ///< the object does not offer the interface
constexpr acfResult ACF_E_POINTER     = (acfResult) 0x80000005u;  ///< a null interface pointer
constexpr acfResult ACF_E_UNEXPECTED  = (acfResult) 0x8000FFFFu;  ///< an unexpected failure

#define ACF_SUCCEEDED(aResult) ((acfResult) (aResult) >= 0)
#define ACF_FAILED(aResult)    ((acfResult) (aResult) < 0)

/** A 16-byte ID in the layout of a GUID: a 32-bit number, two 16-bit numbers and 8 bytes, the numbers in
    the machine's byte order. Interface IDs and class IDs have this form. */
struct acfUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t  Data4[8];
};

static_assert (sizeof (acfUID) == 16, "acfUID is 16 bytes");

typedef acfUID acfIID;
typedef acfUID acfCLSID;

/** Two IDs are equal when all 16 bytes are equal. */
constexpr bool operator== (const acfUID& a, const acfUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;

    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;

    return true;
}

constexpr bool operator!= (const acfUID& a, const acfUID& b) { return ! (a == b); }

/** Strict ordering of IDs (for ordered containers in hosts). */
inline bool operator< (const acfUID& a, const acfUID& b) { return std::memcmp (&a, &b, sizeof (acfUID)) < 0; }

#define ACFMETHODCALLTYPE

/** The base of every component interface. Slots: QueryInterface, AddRef, Release. */
class IACFUnknown
{
public:
    /** Answers ACF_OK and the interface (with one more reference) in ppOut, or ACF_E_NOINTERFACE and null. */
    virtual acfResult ACFMETHODCALLTYPE QueryInterface (const acfIID& iid, void** ppOut) = 0;
    /** Answers the new reference count. */
    virtual acfUInt32 ACFMETHODCALLTYPE AddRef() = 0;
    /** Answers the new reference count; at 0 the object destroys itself. */
    virtual acfUInt32 ACFMETHODCALLTYPE Release() = 0;

protected:
    ~IACFUnknown() = default;
};

/** The host's factory of host components. Slot 3 creates a component of a class and hands out one of
    its interfaces. */
class IACFComponentFactory : public IACFUnknown
{
public:
    virtual acfResult ACFMETHODCALLTYPE CreateInstance (const acfCLSID& clsid, IACFUnknown* pUnkOuter,
                                                        const acfIID& iid, void** ppOut) = 0;
protected:
    ~IACFComponentFactory() = default;
};

/** The host's definition object (opaque to the module). */
class IACFDefinition : public IACFUnknown
{
protected:
    ~IACFDefinition() = default;
};

/** The plug-in definition the module hands to the host at registration (a host object). */
class IACFPluginDefinition : public IACFDefinition
{
protected:
    ~IACFPluginDefinition() = default;
};

/** A stand-alone component definition (the module registers none). */
class IACFComponentDefinition : public IACFDefinition
{
protected:
    ~IACFComponentDefinition() = default;
};
