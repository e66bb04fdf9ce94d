// AAX_IMIDINode: a MIDI node of an algorithm context (this plug-in declares none).
#pragma once

#include "AAX.h"

class AAX_IMIDINode
{
public:
    virtual ~AAX_IMIDINode() {}

    /** The node's buffer of incoming packets. */
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    /** Sends one packet out of the node. */
    virtual AAX_Result PostMIDIPacket (AAX_CMidiPacket* iPacket) = 0;
};
