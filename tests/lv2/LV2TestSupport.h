// What the LV2 tests share: the bundle in lilv and a scratch folder (RenderedAudio.h: a test signal as a
// WAV file, `vorn2 render` over it, audio compared to the bit).
#pragma once

#include "LV2Host.h"
#include "RenderedAudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2::test
{
/** A test with the LV2 bundle loaded in lilv and a scratch folder. */
struct LV2Test : Vorn2CommandTest
{
    static constexpr double sampleRate = 48000.0;

    std::unique_ptr<lv2host::World> world;

    void SetUp() override
    {
        Vorn2CommandTest::SetUp();
        world = std::make_unique<lv2host::World> (VORN2_LV2_BUNDLE, VORN2_LV2_URI);
        ASSERT_TRUE (world->ok()) << "lilv does not find " << VORN2_LV2_URI << " in " << VORN2_LV2_BUNDLE;
    }

    void TearDown() override
    {
        world.reset();
        Vorn2CommandTest::TearDown();
    }
};
} // namespace vorn2::test
