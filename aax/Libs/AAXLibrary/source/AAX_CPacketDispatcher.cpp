/*
 * Collects packets driven by parameter changes and posts them through a controller. RegisterPacket
 * ties a parameter ID to the single packet kept for a field index and stores a cloned handler that
 * fills it. SetDirty marks the packets of an ID. Dispatch walks the registrations in key order,
 * runs the handler of each dirty packet and posts the filled bytes. Every member is accessed under
 * the owner mutex, and Initialize must supply a controller before Dispatch can post anything.
 */
#include "AAX_CPacketDispatcher.h"

#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IParameter.h"

#include <cstring>
#include <stdexcept>

// Resizes the buffer to exactly size bytes and zero-fills any new bytes, so a packet that held 8
// bytes and is asked for 4 shrinks to 4.
void* AAX_CFieldPacket::GetPtr (uint32_t size)
{
    if (size == 0)
        throw std::out_of_range ("a packet holds at least one byte");

    mData.resize (size, 0);
    mSize = size;
    return mData.data();
}

//==============================================================================
AAX_CPacketDispatcher::AAX_CPacketDispatcher()
    : mLock (AAX_COwnerMutex::Create())
{
}

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    {
        // The lock is held while clearing so concurrent calls see either everything or nothing;
        // the mutex itself is destroyed only after the scope releases it.
        AAX_CScopedOwnerLock lock (mLock.get());
        mRegistrations.clear();
        mPacketsByField.clear();
    }

    mLock.reset();
}

void AAX_CPacketDispatcher::Initialize (AAX_IController* controller, AAX_IEffectParameters* effectParameters)
{
    AAX_CScopedOwnerLock lock (mLock.get());
    mController = controller;
    mEffectParameters = effectParameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex field, const AAX_IPacketHandler& handler)
{
    AAX_CScopedOwnerLock lock (mLock.get());

    std::unique_ptr<AAX_IPacketHandler> clone (handler.Clone());
    // operator[] creates an empty slot for a field it has not seen; one packet per field is then
    // shared by every ID registered on that field.
    auto& packet = mPacketsByField[field];

    if (packet == nullptr)
        packet = std::make_unique<AAX_CFieldPacket> (field);

    // multimap insertion keeps equal keys in insertion order
    mRegistrations.emplace (std::string (identifier != nullptr ? identifier : ""), Registration { packet.get(), std::move (clone) });
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket (AAX_CParamID identifier, AAX_CFieldIndex field)
{
    return RegisterPacket (identifier, field,
                           AAX_CPacketHandler<AAX_CPacketDispatcher> (this, &AAX_CPacketDispatcher::GenerateSingleValuePacket));
}

AAX_Result AAX_CPacketDispatcher::SetDirty (AAX_CParamID identifier)
{
    AAX_CScopedOwnerLock lock (mLock.get());

    if (identifier == nullptr)
        return AAX_SUCCESS;

    // Matches every registration for this ID; an unknown ID marks nothing and still succeeds.
    auto range = mRegistrations.equal_range (identifier);

    for (auto it = range.first; it != range.second; ++it)
        it->second.packet->SetDirty (true);

    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_CScopedOwnerLock lock (mLock.get());

    AAX_Result result = AAX_SUCCESS;

    for (auto& [identifier, registration] : mRegistrations)
    {
        AAX_CFieldPacket& packet = *registration.packet;

        if (! packet.IsDirty())
            continue;

        // With no controller the packet stays dirty, the error is kept, and the remaining
        // registrations are still visited.
        if (mController == nullptr)
        {
            result = AAX_ERROR_NULL_OBJECT;
            continue;
        }

        // Clean before the handler runs: a handler that dispatches again, or marks its packet
        // dirty again, is not undone by this visit.
        packet.SetDirty (false);

        // A failing handler leaves the packet clean and unposted without touching result, so
        // result ends as the outcome of the last post or the last missing-controller error.
        if (registration.handler->Call (identifier.c_str(), packet) == AAX_SUCCESS)
            result = mController->PostPacket (packet.GetID(), packet.GetData(), packet.GetSize());
    }

    return result;
}

AAX_Result AAX_CPacketDispatcher::GenerateSingleValuePacket (AAX_CParamID identifier, AAX_CFieldPacket& packet)
{
    // Called from Dispatch with the lock already held by this thread; the owner mutex's Lock then
    // returns false instead of blocking.
    AAX_CScopedOwnerLock lock (mLock.get());

    if (mEffectParameters == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    AAX_IParameter* parameter = nullptr;

    if (mEffectParameters->GetParameter (identifier, &parameter) != AAX_SUCCESS || parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool boolValue = false;
    float floatValue = 0;
    int32_t intValue = 0;
    double doubleValue = 0;

    // Conversions are tried in the order bool, float, int32, double, and the first that succeeds
    // sets the payload; a bool is sent as a 4-byte int, so true becomes int 1.
    if (parameter->GetValueAsBool (&boolValue))
    {
        const int32_t asInt = boolValue ? 1 : 0;
        std::memcpy (packet.GetPtr (sizeof (asInt)), &asInt, sizeof (asInt));
    }
    else if (parameter->GetValueAsFloat (&floatValue))
        std::memcpy (packet.GetPtr (sizeof (floatValue)), &floatValue, sizeof (floatValue));
    else if (parameter->GetValueAsInt32 (&intValue))
        std::memcpy (packet.GetPtr (sizeof (intValue)), &intValue, sizeof (intValue));
    else if (parameter->GetValueAsDouble (&doubleValue))
        std::memcpy (packet.GetPtr (sizeof (doubleValue)), &doubleValue, sizeof (doubleValue));
    else
        return AAX_ERROR_NULL_OBJECT;

    return AAX_SUCCESS;
}

void AAX_CPacketDispatcher::Reset()
{
    AAX_CScopedOwnerLock lock (mLock.get());
    mRegistrations.clear();
    mPacketsByField.clear();
    // Forgetting controller and effect parameters means Initialize is needed again before anything
    // can be posted.
    mController = nullptr;
    mEffectParameters = nullptr;
}
