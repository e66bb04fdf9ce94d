// The resource directory: its entries, their order, names and bytes, and both lookups.
#include "EmbeddedResources.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

namespace
{
// Every file name in directory order.
const char* const expectedFileNames[] = {
    "button_settings_151x72.png", "H-Beam.png", "H-Tab.png", "V-Beam.png", "V-Tab.png", "vornVU_4216x232x60.png",
    "band_slider_bar.png", "Delete_File.png", "bias_slider_bar.png", "left.png", "new_101x272x60.png", "vorn_BG.png",
    "vorn_bypass.png", "vorn_GUI.png", "vorn_small_91x91x129.png", "vornFKnob178x178x129.png", "right.png",
    "Save_File.png", "slider_tab.png", "x_slider_bar.png", "P_Down.png", "P_Over.png", "P_Reset.png", "P_Save.png",
    "P_Up.png", "pwr_offon.png", "b1.png", "b2.png", "b3.png", "b4.png", "b5.png", "b6.png", "b7.png", "b8.png",
    "b9.png", "cmpbtn.png", "Vorn2_Back.png", "vrn2_AttackKnob.png", "vrn2_fader.png", "vrn2_led.png",
    "vrn2_mixknob.png", "vrn2_release.png", "vrn2outknob.png", "basic_sans_serif_7.ttf", "button_save_49x49.png",
    "button_right_40x40.png", "button_left_40x40.png", "button_delete_49x49.png", "bands_slider.png",
    "bands_value.png", "button_power_111x111.png", "button_sync_160x111.png", "Zent_bg.png", "Zent_Pixelmap.png",
    "Zent_preview.png", "knob_depth_277x277px.png", "knob_length_277x277px.png", "knob_shape_277x277px.png",
    "knob_tone_277x277px.png",
};

// Identifiers as the directory must spell them, in the same order.
const char* const expectedIdentifiers[] = {
    "button_settings_151x72_png", "HBeam_png", "HTab_png", "VBeam_png", "VTab_png", "vornVU_4216x232x60_png",
    "band_slider_bar_png", "Delete_File_png", "bias_slider_bar_png", "left_png", "new_101x272x60_png", "vorn_BG_png",
    "vorn_bypass_png", "vorn_GUI_png", "vorn_small_91x91x129_png", "vornFKnob178x178x129_png", "right_png",
    "Save_File_png", "slider_tab_png", "x_slider_bar_png", "P_Down_png", "P_Over_png", "P_Reset_png", "P_Save_png",
    "P_Up_png", "pwr_offon_png", "b1_png", "b2_png", "b3_png", "b4_png", "b5_png", "b6_png", "b7_png", "b8_png",
    "b9_png", "cmpbtn_png", "Vorn2_Back_png", "vrn2_AttackKnob_png", "vrn2_fader_png", "vrn2_led_png",
    "vrn2_mixknob_png", "vrn2_release_png", "vrn2outknob_png", "basic_sans_serif_7_ttf", "button_save_49x49_png",
    "button_right_40x40_png", "button_left_40x40_png", "button_delete_49x49_png", "bands_slider_png",
    "bands_value_png", "button_power_111x111_png", "button_sync_160x111_png", "Zent_bg_png", "Zent_Pixelmap_png",
    "Zent_preview_png", "knob_depth_277x277px_png", "knob_length_277x277px_png", "knob_shape_277x277px_png",
    "knob_tone_277x277px_png",
};

// Both tables must stay the same length as the 59 entries the tests below loop over, so adding a
// resource means extending both lists and the literal 59 in those loops.
static_assert (std::size (expectedFileNames) == 59);
static_assert (std::size (expectedIdentifiers) == 59);

// Maps a directory file name back to its file on disk, so entries can be compared with the files
// they were made from.
juce::File sourceFileOf (const juce::String& fileName)
{
    // The one .ttf entry is read from VORN2_FONT_FILE; every other name is looked up inside
    // VORN2_ARTWORK_DIR.
    if (fileName.endsWith (".ttf"))
        return juce::File (VORN2_FONT_FILE);
    return juce::File (VORN2_ARTWORK_DIR).getChildFile (fileName);
}
} // namespace

TEST (ResourceDirectory, holdsTheFiftyNineEntriesInDirectoryOrderWithTheirFileNames)
{
    // Asserted rather than expected, so a shorter directory stops the test before the loop reads
    // past its arrays.
    ASSERT_EQ (EmbeddedResources::namedResourceListSize, 59);
    for (int i = 0; i < 59; ++i)
    {
        // Identifiers drop hyphens and turn the dot into an underscore: "H-Beam.png" becomes
        // "HBeam_png" and "V-Tab.png" becomes "VTab_png".
        EXPECT_STREQ (EmbeddedResources::resourceNames[i], expectedIdentifiers[i]) << "entry " << i;
        EXPECT_STREQ (EmbeddedResources::originalFilenames[i], expectedFileNames[i]) << "entry " << i;
    }
}

TEST (ResourceDirectory, everyEntryHoldsItsFileByteForByte)
{
    for (int i = 0; i < 59; ++i)
    {
        SCOPED_TRACE (expectedFileNames[i]);
        // Starting at -1 means a lookup that never writes the size turns into a huge size_t below
        // and fails the size check.
        int size = -1;
        const auto* data = EmbeddedResources::findResource (expectedIdentifiers[i], size);
        ASSERT_NE (data, nullptr);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (sourceFileOf (expectedFileNames[i]).loadFileAsData (onDisk));
        // The sizes are compared first, so the memcmp below stays inside both buffers.
        ASSERT_EQ ((size_t) size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);
    }
}

TEST (ResourceDirectory, namedArraysAreTheDataTheLookupReturns)
{
    int size = 0;
    // The lookup must hand back the named array itself, not a copy, so comparing the pointers is
    // enough.
    EXPECT_EQ (EmbeddedResources::findResource ("vrn2_led_png", size), EmbeddedResources::vrn2_led_png);
    EXPECT_EQ (size, EmbeddedResources::vrn2_led_pngSize);
    EXPECT_EQ (EmbeddedResources::findResource ("HBeam_png", size), EmbeddedResources::HBeam_png);
    EXPECT_EQ (size, EmbeddedResources::HBeam_pngSize);
    EXPECT_EQ (EmbeddedResources::findResource ("knob_tone_277x277px_png", size), EmbeddedResources::knob_tone_277x277px_png);
    EXPECT_EQ (size, EmbeddedResources::knob_tone_277x277px_pngSize);
}

TEST (ResourceDirectory, fontIsAnOpenTypeFontWithCffOutlines)
{
    ASSERT_GE (EmbeddedResources::basic_sans_serif_7_ttfSize, 4);
    // "OTTO" is the OpenType tag for CFF outlines, so this entry is not a TrueType-outline font
    // despite its .ttf name.
    EXPECT_EQ (std::memcmp (EmbeddedResources::basic_sans_serif_7_ttf, "OTTO", 4), 0);
}

struct LookupCase
{
    const char* description;
    std::string name;
    const char* expectedData; // null: nothing found
    // Zero whenever expectedData is null, since a miss must also clear the size.
    int expectedSize;
};

// Lets googletest print a failing case by its description instead of dumping the struct's bytes.
void PrintTo (const LookupCase& c, std::ostream* os) { *os << c.description; }

class FindResource : public testing::TestWithParam<LookupCase> {};

TEST_P (FindResource, answersByTheNamesHash)
{
    const auto& c = GetParam();
    // Any value other than the expected one shows that findResource writes the size on every path,
    // including misses.
    int size = 12345;
    const auto* data = EmbeddedResources::findResource (c.name.c_str(), size);
    EXPECT_EQ (data, c.expectedData);
    EXPECT_EQ (size, c.expectedSize);
}

// The colliding-hash cases pin that findResource matches on the hash alone: a different name with
// the same hash returns the led strip's data and size.
INSTANTIATE_TEST_SUITE_P (
    Names, FindResource,
    testing::Values (
        LookupCase { "empty", "", nullptr, 0 },
        LookupCase { "identifier", "vrn2_led_png", EmbeddedResources::vrn2_led_png, EmbeddedResources::vrn2_led_pngSize },
        LookupCase { "capitals", "VRN2_LED_PNG", nullptr, 0 },
        LookupCase { "file name", "vrn2_led.png", nullptr, 0 },
        LookupCase { "prefix", "vrn2_led", nullptr, 0 },
        // "le" -> "mF": 31 * 'l' + 'e' == 31 * 'm' + 'F', so the hash is the led strip's.
        LookupCase { "colliding hash", "vrn2_mFd_png", EmbeddedResources::vrn2_led_png, EmbeddedResources::vrn2_led_pngSize },
        // 'v','r' -> 'z', byte 0xF6: collides only when the byte counts as -10.
        LookupCase { "high byte counted negative", "z\xF6n2_led_png", EmbeddedResources::vrn2_led_png, EmbeddedResources::vrn2_led_pngSize },
        // 'v','r' -> 'u', byte 0x91: would collide if the byte counted as +145.
        LookupCase { "high byte not counted positive", "u\x91n2_led_png", nullptr, 0 },
        LookupCase { "font", "basic_sans_serif_7_ttf", EmbeddedResources::basic_sans_serif_7_ttf, EmbeddedResources::basic_sans_serif_7_ttfSize }),
    [] (const testing::TestParamInfo<LookupCase>& param)
    {
        // googletest case names may hold only letters, digits and underscores, so "colliding hash"
        // becomes "colliding_hash"; the cast keeps std::isalnum from receiving a negative char.
        std::string s;
        for (auto ch : std::string (param.param.description))
            s += std::isalnum ((unsigned char) ch) ? ch : '_';
        return s;
    });

TEST (FindResourceNull, nullNameFindsNothingAndZeroesTheSize)
{
    // Starting at 99 shows that a null name also resets the size to 0 rather than leaving it
    // untouched.
    int size = 99;
    EXPECT_EQ (EmbeddedResources::findResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

// Unlike findResource, findOriginalFilename compares the whole string, so a matching hash on its
// own is not enough.
TEST (FindOriginalFilename, answersOnlyForExactIdentifiers)
{
    EXPECT_STREQ (EmbeddedResources::findOriginalFilename ("HBeam_png"), "H-Beam.png");
    EXPECT_STREQ (EmbeddedResources::findOriginalFilename ("VTab_png"), "V-Tab.png");
    EXPECT_STREQ (EmbeddedResources::findOriginalFilename ("basic_sans_serif_7_ttf"), "basic_sans_serif_7.ttf");
    EXPECT_STREQ (EmbeddedResources::findOriginalFilename ("knob_tone_277x277px_png"), "knob_tone_277x277px.png");

    EXPECT_EQ (EmbeddedResources::findOriginalFilename (nullptr), nullptr);
    EXPECT_EQ (EmbeddedResources::findOriginalFilename (""), nullptr);
    // findResource returns the led strip's data for this name, but this lookup refuses it.
    EXPECT_EQ (EmbeddedResources::findOriginalFilename ("vrn2_mFd_png"), nullptr); // same hash, other name
    // Identifiers match case-sensitively.
    EXPECT_EQ (EmbeddedResources::findOriginalFilename ("hbeam_png"), nullptr);
    // A shorter or longer name is refused, so a prefix or a trailing character does not match.
    EXPECT_EQ (EmbeddedResources::findOriginalFilename ("HBeam_pn"), nullptr);
    EXPECT_EQ (EmbeddedResources::findOriginalFilename ("HBeam_png_"), nullptr);
    // The file name is not a key; only the identifier finds an entry.
    EXPECT_EQ (EmbeddedResources::findOriginalFilename ("H-Beam.png"), nullptr);
}
