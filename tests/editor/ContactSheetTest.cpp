// Renders every control at a few values, and the window's background with the controls at their
// places, into one picture (contact-sheet.png beside this test program) to judge the artwork as a
// whole. The test checks that every control drew something.
#include "DoubleParameterSlider.h"
#include "FilmStripLookAndFeel.h"
#include "ImageButtons.h"
#include "MeterComponent.h"
#include "PresetLookAndFeel.h"
#include "RenderHelpers.h"
#include "SliderAttachedLabel.h"

#include "EmbeddedResources.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using namespace vorn2::test;

namespace
{
// Every picture in the sheet comes from the embedded resources, loaded through the framework's
// image cache from the given bytes and size.
juce::Image resource (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// The picture everything lands in: a 1240 x 1060 canvas made transparent, then filled dark, with
// the captions of cells that came out blank collected for the final check.
struct Sheet
{
    juce::Image image { juce::Image::ARGB, 1240, 1060, true, juce::SoftwareImageType() };
    // Members are initialised in declaration order, so this context is made on an image that
    // already exists; declaring it before the image would draw into one not yet made.
    juce::Graphics g { image };
    std::vector<juce::String> blankCells;
    juce::Font captionFont { 12.0f };

    Sheet() { g.fillAll (juce::Colour (0xff101114)); }

    // Renders the control on its own, records its caption when nothing was drawn, copies it to the
    // given point and writes the caption one pixel under it, in a box at least 60 pixels wide so
    // narrow cells still show their captions. Example: a 37 x 34 toggle at (x, y) gets a 60 x 14
    // caption at y + 35.
    void place (juce::Component& c, juce::Point<int> at, const juce::String& caption)
    {
        const auto drawn = render (c);
        if (isBlank (drawn))
            blankCells.push_back (caption);
        g.drawImageAt (drawn, at.x, at.y);
        g.setColour (juce::Colours::grey);
        g.setFont (captionFont);
        g.drawText (caption, at.x, at.y + c.getHeight() + 1, juce::jmax (60, c.getWidth()), 14, juce::Justification::centredLeft);
    }
};

// An interval of 0 keeps the value unsnapped. The look is only borrowed, so each caller sets it
// back to nullptr when done with the knob.
std::unique_ptr<juce::Slider> knob (juce::LookAndFeel& look, int w, int h, double minimum, double maximum, double value)
{
    auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    s->setRange (minimum, maximum, 0.0);
    s->setValue (value, juce::dontSendNotification);
    s->setLookAndFeel (&look);
    s->setSize (w, h);
    return s;
}
} // namespace

TEST (ContactSheet, everyControlDrawsAndTheSheetIsWritten)
{
    // The processor is only needed for its parameter state, which the double sliders are built on;
    // the cast reaches that accessor, which the returned base type lacks.
    std::unique_ptr<GuipluginAudioProcessor> processor (static_cast<GuipluginAudioProcessor*> (createPluginFilter()));
    auto& state = processor->getValueTreeState();
    // The looks are declared before every component that uses them, and locals are destroyed in
    // reverse order, so each look outlives its users.
    CustomLookAndFeelA lookA;
    CustomLookAndFeelC lookC;
    CustomLookAndFeelD lookD;
    PresetLookAndFeel presetLook;
    TLookAndFeel divisionLook;
    Sheet sheet;

    //==========================================================================
    // The window: background and every control at its base coordinates.
    {
        juce::Component window;
        // 401 x 854 are the window's base coordinates at scale 1, which every bounds below uses.
        window.setSize (401, 854);
        juce::ImageComponent background;
        // Stretching fits the background to exactly 401 x 854, whatever the picture's own size.
        background.setImage (resource (EmbeddedResources::Vorn2_Back_png, EmbeddedResources::Vorn2_Back_pngSize), juce::RectanglePlacement::stretchToFit);
        background.setBounds (0, 0, 401, 854);
        window.addAndMakeVisible (background);

        // Declared after the window, so the controls are destroyed first and each leaves the
        // window while it still exists.
        std::vector<std::unique_ptr<juce::Component>> owned;
        auto add = [&] (std::unique_ptr<juce::Component> c, juce::Rectangle<int> r)
        {
            c->setBounds (r);
            window.addAndMakeVisible (*c);
            owned.push_back (std::move (c));
        };
        // Each knob is set partway through its range, so the drawn pointer is not at an end: gain
        // -12 to 12 at 0 is the middle.
        add (knob (lookA, 209, 209, 0.0, 8.0, 3.0), { 86, 435, 209, 209 });  // sync rate
        add (knob (lookD, 187, 62, -5.0, 48.0, 20.0), { 122, 379, 187, 62 });  // threshold
        add (knob (lookA, 102, 94, -12.0, 12.0, 0.0), { 50, 598, 102, 94 });   // gain
        add (knob (lookA, 102, 94, 0.0, 1.0, 0.5), { 50, 465, 102, 94 });      // depth
        add (knob (lookC, 117, 98, 0.0, 2.0, 0.5), { 27, 205, 117, 98 });      // attack bias
        add (knob (lookC, 117, 98, 0.0, 2.0, 1.4), { 176, 205, 117, 98 });     // release bias

        auto division = std::make_unique<juce::ComboBox>();
        // Item IDs start at 1, so ID 4 selects the fourth entry, "1/4".
        division->addItemList (juce::StringArray { "1/32", "1/16", "1/8", "1/4", "1/2", "1", "2", "4", "8" }, 1);
        division->setSelectedId (4, juce::dontSendNotification);
        division->setLookAndFeel (&divisionLook);
        add (std::move (division), { 285, 136, 100, 33 });

        static std::atomic<float> left { 0.8f }, right { 0.55f };
        // The meter runs from x 297 to 567, past the window's right edge at 401, so the window
        // clips it.
        add (std::make_unique<MeterComponent> (left, right), { 297, 50, 270, 80 });

        auto presets = std::make_unique<juce::ComboBox>();
        presets->setTextWhenNothingSelected ("Default");
        presets->setLookAndFeel (&presetLook);
        add (std::move (presets), { 40, 33, 150, 20 });

        // Each picture is matched by index with an x in presetX: Save at 281, Reset at 306, Up at
        // 224, Down at 246.
        const std::pair<const char*, int> presetButtons[] = {
            { EmbeddedResources::P_Save_png, EmbeddedResources::P_Save_pngSize }, { EmbeddedResources::P_Reset_png, EmbeddedResources::P_Reset_pngSize },
            { EmbeddedResources::P_Up_png, EmbeddedResources::P_Up_pngSize }, { EmbeddedResources::P_Down_png, EmbeddedResources::P_Down_pngSize } };
        const int presetX[] = { 281, 306, 224, 246 };
        for (int i = 0; i < 4; ++i)
        {
            auto b = std::make_unique<RetroCircuitSimpleButton> ("preset");
            b->buttonImage = resource (presetButtons[i].first, presetButtons[i].second);
            add (std::move (b), { presetX[i], 36, 16, 32 });
        }
        auto power = std::make_unique<Retrotogglebutton> ("poweR Button");
        power->buttonImage = resource (EmbeddedResources::pwr_offon_png, EmbeddedResources::pwr_offon_pngSize);
        // The toggles are shown on, so the window cell shows their lit state; the off state is
        // drawn further down.
        power->setToggleState (true, juce::dontSendNotification);
        add (std::move (power), { 150, 762, 37, 34 });
        auto comp = std::make_unique<Retrotogglebutton> ("comp Button");
        comp->buttonImage = resource (EmbeddedResources::cmpbtn_png, EmbeddedResources::cmpbtn_pngSize);
        comp->setToggleState (true, juce::dontSendNotification);
        add (std::move (comp), { 64, 380, 60, 54 });

        auto attack = std::make_unique<DoubleParameterSlider> (state, juce::Range<double> (0.0, 1.0));
        // The two handles are set without notifying, so no parameter in the state is touched.
        attack->setMinAndMaxValues (0.1, 0.8, juce::dontSendNotification);
        add (std::move (attack), { 15, 287, 166, 62 });
        auto release = std::make_unique<DoubleParameterSlider> (state, juce::Range<double> (0.0, 1.0));
        release->setMinAndMaxValues (0.3, 1.0, juce::dontSendNotification);
        add (std::move (release), { 165, 287, 166, 62 });
        auto crossover = std::make_unique<DoubleParameterSliderv> (state, juce::Range<double> (20.0, 20000.0));
        // A skew below 1 gives more of the travel to the low end of 20 to 20000.
        crossover->setSkewFactor (0.4);
        crossover->setMinAndMaxValues (120.0, 6000.0, juce::dontSendNotification);
        add (std::move (crossover), { 325, 210, 58, 221 });

        // The window's children are drawn with it, so this cell shows them at their places; its
        // caption sits at y 10 + 854 + 1.
        sheet.place (window, { 10, 10 }, "window at scale 1");

        // The window at scale 2, in two halves, for a closer look.
        for (int half = 0; half < 2; ++half)
        {
            // At scale 2 the window is 802 x 1708, so each half is 802 x 854: half 0 is the top,
            // and half 1 is moved up 854 pixels after scaling, starting at window y 427.
            juce::Image zoomed (juce::Image::ARGB, 802, 854, true, juce::SoftwareImageType());
            {
                juce::Graphics g (zoomed);
                g.addTransform (juce::AffineTransform::scale (2.0f).translated (0.0f, -854.0f * (float) half));
                window.paintEntireComponent (g, false);
            }
            const auto file = juce::File (VORN2_CONTACT_SHEET).getSiblingFile ("window-2x-" + juce::String (half) + ".png");
            // A file output stream writes at the end of an existing file, so the old picture is
            // deleted first.
            file.deleteFile();
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (zoomed, stream));
        }
        // Only sliders and combo boxes were given a look here. Clearing it leaves no component
        // pointing at a look when the looks go.
        for (auto& c : owned)
            if (auto* s = dynamic_cast<juce::Slider*> (c.get()))
                s->setLookAndFeel (nullptr);
            else if (auto* box = dynamic_cast<juce::ComboBox*> (c.get()))
                box->setLookAndFeel (nullptr);
    }

    //==========================================================================
    // Each control at several values.
    const double values[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    // The rows start at x 430, right of the window cell, which ends at 411. Each row steps down by
    // its cell height plus room for the caption: 94 + 21 = 115 for the first.
    int x = 430, y = 10;
    for (auto v : values)
    {
        auto k = knob (lookA, 102, 94, 0.0, 1.0, v);
        sheet.place (*k, { x, y }, "A " + juce::String (v));
        k->setLookAndFeel (nullptr);
        x += 112;
    }
    x = 430; y += 115;
    for (auto v : values)
    {
        auto k = knob (lookC, 117, 98, 0.0, 1.0, v);
        sheet.place (*k, { x, y }, "C " + juce::String (v));
        k->setLookAndFeel (nullptr);
        x += 125;
    }
    x = 430; y += 118;
    for (auto v : { 0.0, 0.5, 1.0 })
    {
        auto k = knob (lookA, 209, 209, 0.0, 1.0, v);
        sheet.place (*k, { x, y }, "A large " + juce::String (v));
        k->setLookAndFeel (nullptr);
        x += 215;
    }
    x = 430; y += 228;
    for (auto v : { 0.0, 0.5, 1.0 })
    {
        auto k = knob (lookD, 187, 62, 0.0, 1.0, v);
        sheet.place (*k, { x, y }, "D " + juce::String (v));
        k->setLookAndFeel (nullptr);
        x += 200;
    }
    x = 430; y += 82;
    for (auto level : { 0.0f, 0.3f, 0.6f, 1.0f })
    {
        // Declared before the meter, so the levels outlive it; the right level is 0.7 of the left,
        // e.g. 0.6 gives 0.42.
        std::atomic<float> left { level }, right { level * 0.7f };
        MeterComponent meter (left, right);
        meter.setSize (270, 80);
        sheet.place (meter, { x, y }, "meter " + juce::String (level));
        x += 100;
    }
    x = 430; y += 100;
    const std::tuple<const char*, int, int, int> buttons[] = {
        { EmbeddedResources::P_Up_png, EmbeddedResources::P_Up_pngSize, 16, 32 },
        { EmbeddedResources::P_Down_png, EmbeddedResources::P_Down_pngSize, 16, 32 },
        { EmbeddedResources::P_Save_png, EmbeddedResources::P_Save_pngSize, 16, 32 },
        { EmbeddedResources::P_Reset_png, EmbeddedResources::P_Reset_pngSize, 16, 32 },
    };
    for (const auto& [data, size, w, h] : buttons)
        for (auto down : { false, true })
        {
            RetroCircuitSimpleButton b ("b");
            b.buttonImage = resource (data, size);
            b.setSize (w, h);
            // No mouse is used, so the down state is forced; each picture gives two cells 34
            // apart.
            b.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal);
            sheet.place (b, { x, y }, down ? "dn" : "up");
            x += 34;
        }
    for (auto [data, size, w, h] : { std::tuple<const char*, int, int, int> { EmbeddedResources::pwr_offon_png, EmbeddedResources::pwr_offon_pngSize, 37, 34 },
                                     std::tuple<const char*, int, int, int> { EmbeddedResources::cmpbtn_png, EmbeddedResources::cmpbtn_pngSize, 60, 54 } })
        for (auto on : { false, true })
        {
            Retrotogglebutton b ("t");
            b.buttonImage = resource (data, size);
            b.setSize (w, h);
            b.setToggleState (on, juce::dontSendNotification);
            sheet.place (b, { x, y }, on ? "on" : "off");
            // Toggles step by their own width plus 12: 49 for power, 72 for compressor.
            x += w + 12;
        }
    x = 430; y += 80;
    // The last pair has equal ends, so the slider draws a range of no width.
    for (auto [lo, hi] : { std::pair { 0.0, 1.0 }, std::pair { 0.2, 0.5 }, std::pair { 0.6, 0.6 } })
    {
        DoubleParameterSlider s (state, { 0.0, 1.0 });
        s.setSize (166, 62);
        s.setMinAndMaxValues (lo, hi, juce::dontSendNotification);
        sheet.place (s, { x, y }, juce::String (lo) + " - " + juce::String (hi));
        x += 180;
    }
    x = 430; y += 82;
    for (auto [lo, hi] : { std::pair { 20.0, 20000.0 }, std::pair { 200.0, 2000.0 }, std::pair { 1000.0, 1000.0 } })
    {
        DoubleParameterSliderv s (state, { 20.0, 20000.0 });
        s.setSkewFactor (0.4);
        s.setSize (58, 221);
        s.setMinAndMaxValues (lo, hi, juce::dontSendNotification);
        sheet.place (s, { x, y }, juce::String ((int) lo) + "-" + juce::String ((int) hi));
        x += 70;
    }
    // Menu items and the label.
    {
        juce::Component menu;
        menu.setSize (160, 110);
        // The menu is drawn straight into an image, not through place, so it is not checked for
        // blankness.
        juce::Image items (juce::Image::ARGB, 160, 110, true);
        juce::Graphics g (items);
        presetLook.drawPopupMenuBackground (g, 160, 110);
        const char* texts[] = { "Default", "Warm Pump", "", "Sidechain Feel", "Factory" };
        for (int i = 0; i < 5; ++i)
            presetLook.drawPopupMenuItem (g, { 0, 4 + i * 20, 160, i == 2 ? 9 : 20 }, i == 2, true, i == 1, i == 0, i == 4, texts[i], {}, nullptr, nullptr);
        sheet.g.drawImageAt (items, x, y);
        x += 170;

        juce::Slider rate (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        rate.setRange (0.01, 20.0, 0.01);
        rate.setTextValueSuffix (" Hz");
        SliderAttachedLabel label (rate);
        label.setSize (100, 24);
        // The value is set after the label exists and is sent synchronously, so a label following
        // the slider is told of 5 Hz before it is rendered.
        rate.setValue (5.0, juce::sendNotificationSync);
        sheet.place (label, { x, y }, "label");
    }

    // Comparing against an empty list makes a failure print the captions of the blank cells.
    EXPECT_EQ (sheet.blankCells, std::vector<juce::String> {});

    const juce::File out (VORN2_CONTACT_SHEET);
    // Deleted first because the stream would otherwise append to an earlier sheet.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet.image, stream));
}
