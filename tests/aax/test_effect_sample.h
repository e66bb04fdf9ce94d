// An effect built on the library as the framework's wrapper builds it: float parameters with the
// linear taper over 0 to 1 and the three-decimal number display, then the host bypass with its
// packet on field 3.
#pragma once

#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_UIDs.h"

#include <string>
#include <vector>

namespace sample
{
    constexpr AAX_CFieldIndex kBypassField = 3;

    struct ParameterSpec
    {
        const char* identifier;
        const char* name;
        float defaultValue;
        uint32_t steps;
    };

    inline const std::vector<ParameterSpec>& Specs()
    {
        static const std::vector<ParameterSpec> specs {
            { "FlushOn",    "Flush On",    1.0f,  2 },
            { "FlushDepth", "Flush Depth", 0.5f,  128 },
            { "FlushGain",  "Flush Gain",  0.25f, 2048 },
            { "TimeRateSync", "Time Rate Sync", 0.375f, 9 },
        };
        return specs;
    }

    inline AAX_CParameter<float>* MakeParameter (const char* identifier, const char* name, float defaultValue, uint32_t steps)
    {
        auto* parameter = new AAX_CParameter<float> (identifier, AAX_CString (name), defaultValue,
                                                     AAX_CLinearTaperDelegate<float, 0>(),
                                                     AAX_CNumberDisplayDelegate<float, 3>(), true);
        parameter->AddShortenedName (std::string (name).substr (0, 4).c_str());
        parameter->SetNumberOfSteps (steps);
        parameter->SetType (steps == 2 ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous);
        parameter->SetOrientation (0);
        return parameter;
    }

    class Effect : public AAX_CEffectParameters
    {
    public:
        AAX_Result EffectInit() override
        {
            ++effectInitCalls;

            for (const auto& spec : Specs())
                mParameterManager.AddParameter (MakeParameter (spec.identifier, spec.name, spec.defaultValue, spec.steps));

            mParameterManager.AddParameter (MakeParameter (cDefaultMasterBypassID, "Master Bypass", 0.0f, 2));
            mPacketDispatcher.RegisterPacket (cDefaultMasterBypassID, kBypassField);
            return AAX_SUCCESS;
        }

        AAX_CParameterManager& Registry()     { return mParameterManager; }
        AAX_CPacketDispatcher& Dispatcher()   { return mPacketDispatcher; }
        int32_t ChunkedParameters() const     { return mNumChunkedParameters; }

        float Value (const char* identifier)
        {
            float value = -1.0f;
            if (auto* parameter = mParameterManager.GetParameterByID (identifier))
                parameter->GetValueAsFloat (&value);
            return value;
        }

        int effectInitCalls = 0;
    };

    /** Creates an effect the way the host does: the create procedure, then a reference through the
        effect-parameters interface. Release through the returned pointer deletes it. */
    inline Effect* CreateReferenced()
    {
        auto* effect = new Effect();
        void* out = nullptr;
        effect->QueryInterface (IID_IAAXEffectParametersV1, &out);
        return effect;
    }
}
