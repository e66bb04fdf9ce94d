// Packets: small blocks of bytes the plug-in posts into numbered fields of the algorithm context,
// filled from parameter values when the host asks for coefficients.
#pragma once

#include "AAX.h"
#include "AAX_CMutex.h"
#include "AAX_Errors.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class AAX_IController;
class AAX_IEffectParameters;

/** One packet for one field of the algorithm context. A new packet is dirty and holds 8 zero bytes. */
class AAX_CFieldPacket
{
public:
    explicit AAX_CFieldPacket (AAX_CFieldIndex field) : mField (field), mData (8, 0) {}

    AAX_CFieldIndex GetID() const noexcept { return mField; }
    bool IsDirty() const noexcept          { return mDirty; }
    void SetDirty (bool dirty) noexcept    { mDirty = dirty; }
    /** Number of valid bytes to post. */
    uint32_t GetSize() const noexcept      { return mSize; }

    /** Resizes the buffer to exactly size bytes (new bytes zero), makes size the packet's size and
        answers the start. A size of 0 throws std::out_of_range. */
    void* GetPtr (uint32_t size);

    /** The start of the buffer, for posting. */
    const void* GetData() const noexcept { return mData.data(); }

private:
    AAX_CFieldIndex mField;
    bool mDirty = true;
    uint32_t mSize = 0;
    std::vector<unsigned char> mData;
};

/** Fills a packet for a parameter. */
class AAX_IPacketHandler
{
public:
    virtual ~AAX_IPacketHandler() = default;
    /** A new copy, owned by the caller. */
    virtual AAX_IPacketHandler* Clone() const = 0;
    /** Fills packet from the parameter identifier; only a packet whose handler answers 0 is posted. */
    virtual AAX_Result Call (AAX_CParamID identifier, AAX_CFieldPacket& packet) const = 0;
};

/** A handler that calls a member function of an owner (not owned): the one taking the identifier
    and the packet when set, else the one taking the packet, else it answers AAX_ERROR_NULL_OBJECT. */
template <class Owner>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    typedef AAX_Result (Owner::*PacketOnlyHandler) (AAX_CFieldPacket&);
    typedef AAX_Result (Owner::*IdentifierHandler) (AAX_CParamID, AAX_CFieldPacket&);

    AAX_CPacketHandler (Owner* owner, PacketOnlyHandler handler) : mOwner (owner), mPacketOnly (handler) {}
    AAX_CPacketHandler (Owner* owner, IdentifierHandler handler) : mOwner (owner), mWithIdentifier (handler) {}

    AAX_CPacketHandler* Clone() const override { return new AAX_CPacketHandler (*this); }

    AAX_Result Call (AAX_CParamID identifier, AAX_CFieldPacket& packet) const override
    {
        if (mOwner != nullptr && mWithIdentifier != nullptr)
            return (mOwner->*mWithIdentifier) (identifier, packet);

        if (mOwner != nullptr && mPacketOnly != nullptr)
            return (mOwner->*mPacketOnly) (packet);

        return AAX_ERROR_NULL_OBJECT;
    }

private:
    Owner* mOwner = nullptr;
    PacketOnlyHandler mPacketOnly = nullptr;
    IdentifierHandler mWithIdentifier = nullptr;
};

/** Ties parameters to packets: a parameter update marks its packets dirty, and the host's request
    for coefficients posts every dirty packet, in identifier order. All operations hold the
    instance's owner mutex for their whole run; an operation called from inside another on the same
    thread (a handler that dispatches, say) runs without waiting. */
class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher();
    ~AAX_CPacketDispatcher();

    AAX_CPacketDispatcher (const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator= (const AAX_CPacketDispatcher&) = delete;

    /** The controller that posts packets and the effect whose parameters the standard handler
        reads; neither is owned. */
    void Initialize (AAX_IController* controller, AAX_IEffectParameters* effectParameters);

    /** Registers handler (copied) for identifier on field; the field's packet is created, dirty,
        when it does not exist. Registrations of one identifier keep their order. */
    AAX_Result RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex field, const AAX_IPacketHandler& handler);

    /** Registers the standard handler, GenerateSingleValuePacket, for identifier on field. */
    AAX_Result RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex field);

    /** Marks dirty every packet registered for exactly this identifier; answers 0. */
    AAX_Result SetDirty (AAX_CParamID identifier);

    /** Runs the handler of every dirty registration in identifier order and posts the packets whose
        handler answered 0; each visited packet is then clean. Answers the result of the last post,
        or 0 when nothing was posted. Without a controller nothing is posted, the packets stay dirty
        and the answer is AAX_ERROR_NULL_OBJECT. */
    AAX_Result Dispatch();

    /** The standard handler: the parameter's value as 4 bytes (bool as int32 0 or 1, float bits,
        int32) or 8 bytes (double bits) in the machine's byte order. */
    AAX_Result GenerateSingleValuePacket (AAX_CParamID identifier, AAX_CFieldPacket& packet);

    /** Forgets every registration and packet and the controller and effect pointers, as at
        construction, so that a later initialisation starts afresh. */
    void Reset();

    /** The instance's mutex, null when the system refused to create one. */
    AAX_COwnerMutex* GetMutex() const noexcept { return mLock.get(); }

private:
    struct Registration
    {
        AAX_CFieldPacket* packet;
        std::unique_ptr<AAX_IPacketHandler> handler;
    };

    std::map<AAX_CFieldIndex, std::unique_ptr<AAX_CFieldPacket>> mPacketsByField;
    std::multimap<std::string, Registration> mRegistrations;
    AAX_IController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    std::unique_ptr<AAX_COwnerMutex> mLock;
};
