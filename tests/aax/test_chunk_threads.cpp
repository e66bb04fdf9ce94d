// Chunk restores on host threads of their own: beside a second restore, and beside the instance being
// uninitialised and initialised again. Under ThreadSanitizer (scripts/run-sanitized.sh) any access
// the two make without the other waiting shows; without it, a restore that mixed two chunks shows in
// the values.
#include "AAX_CEffectParameters.h"

#include "test_chunk_record.h"
#include "test_effect_fakehost.h"
#include "test_effect_sample.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using chunktest::Record;

namespace
{
    constexpr AAX_CTypeID kElck = 0x656C636B;

    /** An initialised sample effect whose host answers every set-value request at once, on the
        thread that asked, and two saved states of it. */
    struct TwoStates : ::testing::Test
    {
        void SetUp() override
        {
            host.automation.echoTo = &effect;
            ASSERT_EQ (effect.Initialize (&host), AAX_SUCCESS);
            a = Save (stateA);
            b = Save (stateB);
        }

        void TearDown() override { effect.Uninitialize(); }

        Record Save (const std::vector<double>& values)
        {
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ (effect.SetParameterNormalizedValue (sample::Specs()[i].identifier, values[i]), AAX_SUCCESS);
            uint32_t size = 0;
            EXPECT_EQ (effect.GetChunkSize (kElck, &size), AAX_SUCCESS);
            Record record (size);
            EXPECT_EQ (effect.GetChunk (kElck, record.Get()), AAX_SUCCESS);
            return record;
        }

        std::vector<float> Values()
        {
            std::vector<float> values;
            for (const auto& spec : sample::Specs())
                values.push_back (effect.Value (spec.identifier));
            return values;
        }

        static std::vector<float> AsFloats (const std::vector<double>& values) { return { values.begin(), values.end() }; }

        fakehost::Host host;
        sample::Effect effect;
        const std::vector<double> stateA { 0.0, 0.125, 0.875, 0.625 };
        const std::vector<double> stateB { 1.0, 0.25, 0.5, 0.75 };
        Record a { 0 }, b { 0 };
    };

    /** Runs both functions at once, each on a thread of its own, started together. */
    template <class First, class Second>
    void AtOnce (First first, Second second)
    {
        std::atomic<int> ready { 0 };
        auto start = [&ready]
        {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
        };
        std::thread one ([&] { start(); first(); });
        std::thread two ([&] { start(); second(); });
        one.join();
        two.join();
    }
}

TEST_F (TwoStates, two_restores_at_once_leave_one_chunk_whole)
{
    for (int round = 0; round < 200; ++round)
    {
        AtOnce ([&] { EXPECT_EQ (effect.SetChunk (kElck, a.Get()), AAX_SUCCESS); },
                [&] { EXPECT_EQ (effect.SetChunk (kElck, b.Get()), AAX_SUCCESS); });

        const auto values = Values();
        ASSERT_TRUE (values == AsFloats (stateA) || values == AsFloats (stateB)) << "round " << round << ": "
            << values[0] << " " << values[1] << " " << values[2] << " " << values[3];
        host.log.Take();
    }
}

TEST_F (TwoStates, a_restore_beside_uninitialize_and_initialize_sets_only_live_parameters)
{
    for (int round = 0; round < 100; ++round)
    {
        AtOnce ([&]
                {
                    for (int i = 0; i < 5; ++i)
                        EXPECT_EQ (effect.SetChunk (kElck, a.Get()), AAX_SUCCESS);
                },
                [&]
                {
                    EXPECT_EQ (effect.Uninitialize(), AAX_SUCCESS);
                    EXPECT_EQ (effect.Initialize (&host), AAX_SUCCESS);
                });
        host.log.Take();
    }

    // The instance is whole afterwards: a restore takes as before.
    ASSERT_EQ (effect.SetChunk (kElck, a.Get()), AAX_SUCCESS);
    EXPECT_EQ (Values(), AsFloats (stateA));
}
