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
/** One of the bundle's two plug-ins: stereo, or mono with one audio input and one output. Both name
    their parameters after the stereo plug-in's URI. */
struct BundlePlugin
{
    const char* name;
    const char* uri;
    int channels;
};

inline const BundlePlugin stereoPlugin { "stereo", VORN2_LV2_URI, 2 };
inline const BundlePlugin monoPlugin { "mono", VORN2_LV2_MONO_URI, 1 };

/** A test with one of the bundle's plug-ins (plugin(): the stereo one unless a test says otherwise)
    loaded in lilv and a scratch folder. */
struct LV2Test : Vorn2CommandTest
{
    static constexpr double sampleRate = 48000.0;

    std::unique_ptr<lv2host::World> world;

    virtual const BundlePlugin& plugin() const { return stereoPlugin; }

    void SetUp() override
    {
        Vorn2CommandTest::SetUp();
        world = std::make_unique<lv2host::World> (VORN2_LV2_BUNDLE, plugin().uri, VORN2_LV2_URI);
        ASSERT_TRUE (world->ok()) << "lilv does not find " << plugin().uri << " in " << VORN2_LV2_BUNDLE;
    }

    void TearDown() override
    {
        world.reset();
        Vorn2CommandTest::TearDown();
    }
};
} // namespace vorn2::test
