// vorn2_artwork: draws every image of the window as an 8-bit RGBA PNG.
//
//   vorn2_artwork <font file> <output folder> <file name> <file name> ...
//
// Each named file is drawn at the pixel size and frame layout the window's controls rely on; names
// the window never reads get a small plate. Lighting is the same everywhere: one light from the top
// left, so highlights sit on upper-left edges and shadows fall to the lower right. The output depends
// on nothing but this program and the font, so the build reproduces the same files every time.
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <map>

using namespace juce;

namespace
{
//==============================================================================
// Palette
namespace Palette
{
    const Colour panelTop { 0xff2b2d33 };
    const Colour panelBottom { 0xff17181c };
    const Colour recess { 0xff0d0e11 };
    const Colour bevelLight { 0x30ffffff };
    const Colour bevelDark { 0x90000000 };
    const Colour label { 0xfffaebd7 };        // warm off-white, as the value labels
    const Colour subLabel { 0xffc7bdd1 };     // lavender grey, as the dialogs' captions
    const Colour tick { 0xff6d6a78 };
    const Colour accent { 0xffe0427f };       // magenta: pump controls
    const Colour accentViolet { 0xffa070e0 }; // violet: shape controls
    const Colour metalLight { 0xff5a5d66 };
    const Colour metalDark { 0xff15161a };
} // namespace Palette

Typeface::Ptr typeface;

Font labelFont (float height, float kerning = 0.12f)
{
    return Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

constexpr float degrees (float d) { return d * MathConstants<float>::pi / 180.0f; }

// The knobs' sweep: frame k of 64 points at startAngle + k / 63 of the sweep, the same rule by
// which the window picks the frame for a value.
constexpr float startAngle = degrees (-135.0f);
constexpr float endAngle = degrees (135.0f);

using FramePainter = std::function<void (Graphics&, int frame)>;

Image drawStrip (int frameWidth, int frameHeight, int numFrames, const FramePainter& paintFrame)
{
    Image image (Image::ARGB, frameWidth, frameHeight * numFrames, true, SoftwareImageType());
    for (int k = 0; k < numFrames; ++k)
    {
        Graphics g (image);
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        g.setOrigin ({ 0, k * frameHeight });
        g.reduceClipRegion (0, 0, frameWidth, frameHeight);
        paintFrame (g, k);
    }
    return image;
}

void glowStroke (Graphics& g, const Path& p, Colour c, float thickness, float glowScale = 3.0f)
{
    for (int i = 3; i >= 1; --i)
    {
        g.setColour (c.withMultipliedAlpha (0.07f * (float) (4 - i)));
        g.strokePath (p, PathStrokeType (thickness * (1.0f + glowScale * (float) i / 3.0f), PathStrokeType::curved, PathStrokeType::rounded));
    }
    g.setColour (c);
    g.strokePath (p, PathStrokeType (thickness, PathStrokeType::curved, PathStrokeType::rounded));
}

void softShadow (Graphics& g, Point<float> centre, float radius, float strength)
{
    ColourGradient shadow (Colours::black.withAlpha (strength), centre, Colours::transparentBlack, centre.translated (radius, 0.0f), true);
    g.setGradientFill (shadow);
    g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

//==============================================================================
// A rotary knob with a lit value arc; `value` is frame / 63.
struct KnobStyle
{
    Colour accent;
    float arcRadius, bodyRadius, arcThickness;
    int numTicks;
};

void paintKnob (Graphics& g, Rectangle<float> area, float value, const KnobStyle& style)
{
    const auto size = jmin (area.getWidth(), area.getHeight());
    const auto c = area.getCentre();
    const auto rArc = style.arcRadius * size;
    const auto rBody = style.bodyRadius * size;
    const auto t = style.arcThickness * size;
    const auto angle = startAngle + value * (endAngle - startAngle);

    // Scale ticks outside the arc.
    for (int i = 0; i < style.numTicks; ++i)
    {
        const auto a = startAngle + (endAngle - startAngle) * (float) i / (float) (style.numTicks - 1);
        const auto major = (i == 0 || i == style.numTicks - 1 || i == style.numTicks / 2);
        const auto r0 = rArc + t * 0.85f, r1 = rArc + t * (major ? 1.55f : 1.3f);
        Line<float> tick (c.getPointOnCircumference (r0, a), c.getPointOnCircumference (r1, a));
        g.setColour (value * (endAngle - startAngle) + startAngle >= a - 1.0e-4f ? style.accent.withMultipliedAlpha (0.85f) : Palette::tick);
        g.drawLine (tick, size * (major ? 0.012f : 0.008f));
    }

    // Arc track, recessed.
    Path track;
    track.addCentredArc (c.x, c.y, rArc, rArc, 0.0f, startAngle, endAngle, true);
    g.setColour (Palette::recess);
    g.strokePath (track, PathStrokeType (t, PathStrokeType::curved, PathStrokeType::rounded));
    g.setColour (Colours::white.withAlpha (0.05f));
    g.strokePath (track, PathStrokeType (t * 0.35f, PathStrokeType::curved, PathStrokeType::rounded),
                  AffineTransform::translation (0.0f, t * 0.3f));

    // Value arc.
    if (value > 0.0f)
    {
        Path lit;
        lit.addCentredArc (c.x, c.y, rArc, rArc, 0.0f, startAngle, angle, true);
        glowStroke (g, lit, style.accent, t * 0.62f, 1.6f);
        g.setColour (Colours::white.withAlpha (0.35f));
        g.strokePath (lit, PathStrokeType (t * 0.16f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    // Shadow under the knob, cast to the lower right.
    softShadow (g, c.translated (size * 0.02f, size * 0.045f), rBody * 1.22f, 0.75f);

    // Skirt: brushed ring lit from the top left.
    const auto body = Rectangle<float> (rBody * 2.0f, rBody * 2.0f).withCentre (c);
    g.setGradientFill (ColourGradient (Palette::metalLight, body.getTopLeft(), Palette::metalDark, body.getBottomRight(), false));
    g.fillEllipse (body);

    // Knurling turns with the knob.
    for (int i = 0; i < 60; ++i)
    {
        const auto a = angle + MathConstants<float>::twoPi * (float) i / 60.0f;
        const auto shade = 0.5f + 0.5f * std::cos (a + degrees (45.0f));
        g.setColour (Colours::black.withAlpha (0.18f + 0.2f * (1.0f - shade)));
        g.drawLine (Line<float> (c.getPointOnCircumference (rBody * 0.86f, a), c.getPointOnCircumference (rBody * 0.985f, a)), size * 0.006f);
    }

    // Cap: slightly domed, fixed light.
    const auto capR = rBody * 0.8f;
    const auto cap = Rectangle<float> (capR * 2.0f, capR * 2.0f).withCentre (c);
    ColourGradient capFill (Colour (0xff3c3f47), c.translated (-capR * 0.45f, -capR * 0.55f), Colour (0xff1a1b1f), c.translated (capR * 0.6f, capR * 0.8f), true);
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    // Spun finish: faint concentric rings, brighter where the light catches them.
    Random spin (7);
    for (float r = capR * 0.08f; r < capR * 0.97f; r += jmax (1.0f, size * 0.004f))
    {
        g.setColour (Colours::white.withAlpha (0.012f + 0.02f * spin.nextFloat()));
        g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), jmax (0.6f, size * 0.002f));
    }
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.28f), cap.getTopLeft(), Colours::black.withAlpha (0.5f), cap.getBottomRight(), false));
    g.drawEllipse (cap.reduced (size * 0.003f), size * 0.006f);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.22f), body.getTopLeft(), Colours::black.withAlpha (0.6f), body.getBottomRight(), false));
    g.drawEllipse (body.reduced (size * 0.003f), size * 0.007f);

    // Pointer line on the cap.
    Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (capR * 0.32f, angle));
    pointer.lineTo (c.getPointOnCircumference (capR * 0.9f, angle));
    glowStroke (g, pointer, style.accent.brighter (0.35f), size * 0.022f, 1.2f);
    g.setColour (Colour (0xfff8eee2));
    g.strokePath (pointer, PathStrokeType (size * 0.009f, PathStrokeType::curved, PathStrokeType::rounded));
}

//==============================================================================
// Horizontal fader: a slot with a cap; `value` is frame / 63.
void paintFader (Graphics& g, int w, int h, float value)
{
    const auto cy = (float) h * 0.5f;
    const auto x0 = 48.0f, x1 = (float) w - 48.0f;
    const auto capX = x0 + value * (x1 - x0);
    const auto slotH = 16.0f;

    // Ticks above and below the travel.
    for (int i = 0; i <= 10; ++i)
    {
        const auto x = x0 + (x1 - x0) * (float) i / 10.0f;
        const auto major = (i % 5 == 0);
        g.setColour (x <= capX + 0.5f ? Palette::accent.withMultipliedAlpha (0.8f) : Palette::tick);
        g.fillRoundedRectangle ({ x - 2.5f, 8.0f, 5.0f, major ? 16.0f : 10.0f }, 2.0f);
        g.fillRoundedRectangle ({ x - 2.5f, (float) h - 8.0f - (major ? 16.0f : 10.0f), 5.0f, major ? 16.0f : 10.0f }, 2.0f);
    }

    // Slot.
    const Rectangle<float> slot (x0 - slotH * 0.5f, cy - slotH * 0.5f, x1 - x0 + slotH, slotH);
    g.setColour (Palette::recess);
    g.fillRoundedRectangle (slot, slotH * 0.5f);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawLine (slot.getX() + slotH * 0.5f, slot.getBottom() + 1.0f, slot.getRight() - slotH * 0.5f, slot.getBottom() + 1.0f, 2.0f);

    if (value > 0.0f)
    {
        Path lit;
        lit.startNewSubPath (x0, cy);
        lit.lineTo (capX, cy);
        glowStroke (g, lit, Palette::accent, slotH * 0.55f, 1.8f);
    }

    // Cap.
    const Rectangle<float> cap (capX - 28.0f, cy - 68.0f, 56.0f, 136.0f);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (cap.translated (6.0f, 10.0f).expanded (3.0f), 12.0f);
    g.setGradientFill (ColourGradient (Colour (0xff62656f), cap.getTopLeft(), Colour (0xff1b1c20), cap.getBottomRight(), false));
    g.fillRoundedRectangle (cap, 10.0f);
    // Grip grooves.
    for (int i = -3; i <= 3; ++i)
    {
        if (i == 0)
            continue;
        const auto y = cy + (float) i * 15.0f;
        g.setColour (Colours::black.withAlpha (0.55f));
        g.drawLine (cap.getX() + 9.0f, y, cap.getRight() - 9.0f, y, 3.0f);
        g.setColour (Colours::white.withAlpha (0.12f));
        g.drawLine (cap.getX() + 9.0f, y + 3.0f, cap.getRight() - 9.0f, y + 3.0f, 1.5f);
    }
    Path line;
    line.startNewSubPath (capX, cap.getY() + 12.0f);
    line.lineTo (capX, cap.getBottom() - 12.0f);
    glowStroke (g, line, Palette::accent.brighter (0.3f), 6.0f, 1.2f);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.3f), cap.getTopLeft(), Colours::black.withAlpha (0.6f), cap.getBottomRight(), false));
    g.drawRoundedRectangle (cap.reduced (1.0f), 10.0f, 2.0f);
}

//==============================================================================
// LED bar: 15 segments in the frame's top third (the meter shows the second bar nine pixels lower,
// over the lower part of the first); the segment at the level's edge is lit in part.
void paintLed (Graphics& g, int w, float level)
{
    constexpr int numSegments = 15;
    const auto margin = 6.0f, gap = 8.0f, top = 6.0f, height = 30.0f;
    const auto segW = ((float) w - 2.0f * margin - gap * (numSegments - 1)) / (float) numSegments;

    g.setColour (Colour (0xff08090b));
    g.fillRoundedRectangle ({ 1.0f, top - 5.0f, (float) w - 2.0f, height + 10.0f }, 6.0f);

    for (int i = 0; i < numSegments; ++i)
    {
        const auto colour = i < 10 ? Colour (0xff3fe0a8) : (i < 13 ? Colour (0xfff4b63f) : Colour (0xffff4a5e));
        const auto lit = jlimit (0.0f, 1.0f, level * (float) numSegments - (float) i);
        const Rectangle<float> seg (margin + (float) i * (segW + gap), top, segW, height);

        g.setColour (colour.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.22f));
        g.fillRoundedRectangle (seg, 3.0f);
        if (lit > 0.0f)
        {
            g.setColour (colour.withAlpha (0.25f * lit));
            g.fillRoundedRectangle (seg.expanded (3.0f, 4.0f), 5.0f);
            g.setColour (colour.withAlpha (lit));
            g.fillRoundedRectangle (seg, 3.0f);
            g.setColour (Colours::white.withAlpha (0.35f * lit));
            g.fillRoundedRectangle (seg.reduced (segW * 0.25f, height * 0.3f).translated (0.0f, -height * 0.12f), 2.0f);
        }
    }
}

//==============================================================================
// Small preset-bar icons, 16 x 16 per frame: frame 0 released, frame 1 held. The window draws a frame
// at the top of a 16 x 32 button whose top lies 12 rows above the meter's frame, so the plate keeps
// to the upper 11 rows and clears the meter by a gap.
void paintIconPlate (Graphics& g, bool down)
{
    const Rectangle<float> plate (1.0f, 0.5f, 14.0f, 10.5f);
    g.setGradientFill (ColourGradient (down ? Colour (0xff5a1a36) : Colour (0xff3a3c43), plate.getTopLeft(),
                                       down ? Colour (0xff2a0c1a) : Colour (0xff18191d), plate.getBottomRight(), false));
    g.fillRoundedRectangle (plate, 3.0f);
    g.setColour (down ? Palette::accent.withAlpha (0.9f) : Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (plate.reduced (0.5f), 3.0f, 1.0f);
}

Colour iconColour (bool down) { return down ? Colour (0xffffd6e6) : Palette::subLabel; }

void paintArrow (Graphics& g, bool down, bool pointsUp)
{
    paintIconPlate (g, down);
    Path p;
    if (pointsUp)
        p.addTriangle (8.0f, 3.0f, 11.5f, 8.0f, 4.5f, 8.0f);
    else
        p.addTriangle (4.5f, 3.5f, 11.5f, 3.5f, 8.0f, 8.5f);
    g.setColour (iconColour (down));
    g.fillPath (p);
}

void paintSaveIcon (Graphics& g, bool down)
{
    paintIconPlate (g, down);
    g.setColour (iconColour (down));
    Path p;
    p.startNewSubPath (8.0f, 2.5f);
    p.lineTo (8.0f, 6.0f);
    g.strokePath (p, PathStrokeType (1.6f, PathStrokeType::curved, PathStrokeType::rounded));
    Path head;
    head.addTriangle (5.5f, 5.3f, 10.5f, 5.3f, 8.0f, 7.9f);
    g.fillPath (head);
    g.fillRoundedRectangle ({ 4.5f, 8.4f, 7.0f, 1.3f }, 0.6f);
}

void paintDeleteIcon (Graphics& g, bool down)
{
    paintIconPlate (g, down);
    g.setColour (iconColour (down));
    Path p;
    p.startNewSubPath (5.5f, 3.25f);
    p.lineTo (10.5f, 8.25f);
    p.startNewSubPath (10.5f, 3.25f);
    p.lineTo (5.5f, 8.25f);
    g.strokePath (p, PathStrokeType (1.7f, PathStrokeType::curved, PathStrokeType::rounded));
}

//==============================================================================
void paintPowerButton (Graphics& g, int w, int h, bool on)
{
    const auto c = Rectangle<float> ((float) w, (float) h).getCentre();
    const auto r = 13.5f;
    softShadow (g, c.translated (1.0f, 2.0f), r + 3.0f, 0.7f);
    const auto ring = Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);
    g.setGradientFill (ColourGradient (Palette::metalLight, ring.getTopLeft(), Palette::metalDark, ring.getBottomRight(), false));
    g.fillEllipse (ring);
    const auto face = ring.reduced (2.5f);
    g.setGradientFill (ColourGradient (on ? Colour (0xff3a1626) : Colour (0xff2c2e34), face.getTopLeft(), on ? Colour (0xff1c0a12) : Colour (0xff141519), face.getBottomRight(), false));
    g.fillEllipse (face);

    const auto symbolColour = on ? Palette::accent.brighter (0.4f) : Colour (0xff7d7a86);
    Path arc;
    arc.addCentredArc (c.x, c.y, 6.0f, 6.0f, 0.0f, degrees (35.0f), degrees (325.0f), true);
    Path stem;
    stem.startNewSubPath (c.x, c.y - 8.0f);
    stem.lineTo (c.x, c.y - 1.5f);
    if (on)
    {
        glowStroke (g, arc, symbolColour, 1.8f, 2.0f);
        glowStroke (g, stem, symbolColour, 1.8f, 2.0f);
        g.setColour (Palette::accent.withAlpha (0.8f));
        g.drawEllipse (face.reduced (0.5f), 1.0f);
    }
    else
    {
        g.setColour (symbolColour);
        g.strokePath (arc, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
        g.strokePath (stem, PathStrokeType (1.8f, PathStrokeType::curved, PathStrokeType::rounded));
    }
}

void paintCompButton (Graphics& g, int w, int h, bool on)
{
    const Rectangle<float> body (6.0f, 12.0f, (float) w - 12.0f, (float) h - 22.0f);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (body.translated (1.5f, 2.5f).expanded (1.0f), 6.0f);
    g.setGradientFill (ColourGradient (on ? Colour (0xff4a2033) : Colour (0xff3a3c43), body.getTopLeft(),
                                       on ? Colour (0xff1f0b14) : Colour (0xff16171b), body.getBottomRight(), false));
    g.fillRoundedRectangle (body, 6.0f);
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.22f), body.getTopLeft(), Colours::black.withAlpha (0.5f), body.getBottomRight(), false));
    g.drawRoundedRectangle (body.reduced (0.5f), 6.0f, 1.0f);

    // Status LED above the caption.
    const auto led = Rectangle<float> (14.0f, 3.0f).withCentre ({ body.getCentreX(), body.getY() + 7.0f });
    if (on)
    {
        g.setColour (Palette::accent.withAlpha (0.3f));
        g.fillRoundedRectangle (led.expanded (3.0f, 2.5f), 3.0f);
        g.setColour (Palette::accent.brighter (0.3f));
    }
    else
    {
        g.setColour (Colour (0xff3a2a31));
    }
    g.fillRoundedRectangle (led, 1.5f);

    g.setColour (on ? Palette::label : Palette::subLabel.withMultipliedAlpha (0.75f));
    g.setFont (labelFont (15.0f, 0.1f));
    g.drawText ("COMP", body.withTrimmedTop (10.0f), Justification::centred, false);
}

//==============================================================================
// Thumb of the two-value sliders: a round cap in the middle of its square. The cap keeps to the
// middle half of the square, so that the release slider's max thumb at its end stays inside its
// panel and the crossover thumbs leave the scale beside them readable.
void paintSliderTab (Graphics& g, int size)
{
    const auto c = Point<float> ((float) size * 0.5f, (float) size * 0.5f);
    const auto r = (float) size * 0.24f;
    softShadow (g, c.translated (1.5f, 4.0f), r * 1.3f, 0.8f);
    const auto body = Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c);
    g.setGradientFill (ColourGradient (Colour (0xff676a74), body.getTopLeft(), Colour (0xff17181c), body.getBottomRight(), false));
    g.fillEllipse (body);
    const auto face = body.reduced (r * 0.16f);
    g.setGradientFill (ColourGradient (Colour (0xff393c44), face.getTopLeft(), Colour (0xff1e1f24), face.getBottomRight(), false));
    g.fillEllipse (face);
    g.setColour (Palette::accent.withAlpha (0.9f));
    g.drawEllipse (face, 2.2f);
    g.setColour (Colour (0xfff8eee2));
    g.fillEllipse (Rectangle<float> (r * 0.34f, r * 0.34f).withCentre (c));
    g.setGradientFill (ColourGradient (Colours::white.withAlpha (0.3f), body.getTopLeft(), Colours::black.withAlpha (0.5f), body.getBottomRight(), false));
    g.drawEllipse (body.reduced (0.8f), 1.6f);
}

// Track between the thumbs of the angle sliders. The slider draws it from 13 rows above its top, so
// the band sits at 68 of the image's 94 rows to meet the thumbs' centres. The image is stretched from
// 0.36 of the thumb size before the min value to as far past the max value; the band keeps to the
// middle 0.66 of it, so that its ends stay under the thumbs' caps however far apart they are.
void paintBiasBar (Graphics& g, int w, int h)
{
    const auto cy = (float) h * 68.0f / 94.0f;
    const auto inset = (float) w * 0.17f;
    Path p;
    p.startNewSubPath (inset, cy);
    p.lineTo ((float) w - inset, cy);
    g.setGradientFill (ColourGradient (Palette::accentViolet, inset, cy, Palette::accent, (float) w - inset, cy, false));
    for (int i = 3; i >= 1; --i)
    {
        g.setOpacity (0.12f * (float) (4 - i));
        g.strokePath (p, PathStrokeType (9.0f + 6.0f * (float) i, PathStrokeType::curved, PathStrokeType::butt));
    }
    g.setOpacity (1.0f);
    g.strokePath (p, PathStrokeType (9.0f, PathStrokeType::curved, PathStrokeType::butt));
    g.setColour (Colours::white.withAlpha (0.35f));
    g.strokePath (p, PathStrokeType (2.5f, PathStrokeType::curved, PathStrokeType::butt), AffineTransform::translation (0.0f, -1.5f));
}

// Track between the thumbs of the crossover slider: the middle band.
void paintBandBar (Graphics& g, int w, int h)
{
    const Rectangle<float> bar (0.0f, 0.0f, (float) w, (float) h);
    g.setGradientFill (ColourGradient (Palette::accent, 0.0f, 0.0f, Palette::accentViolet, 0.0f, (float) h, false));
    g.fillRoundedRectangle (bar.reduced (1.5f, 0.0f), 3.5f);
    g.setColour (Colours::white.withAlpha (0.4f));
    g.fillRect (bar.reduced (4.0f, 3.0f).withWidth (1.5f));
}

//==============================================================================
// Background, 401 x 854: the control places are the window's fixed coordinates.
void bevelRecess (Graphics& g, Rectangle<float> r, float corner)
{
    g.setColour (Palette::recess);
    g.fillRoundedRectangle (r, corner);
    g.setColour (Palette::bevelDark);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
    Path lower;
    lower.addRoundedRectangle (r.translated (0.0f, 1.0f), corner);
    g.saveState();
    g.reduceClipRegion (r.withTrimmedTop (r.getHeight() * 0.5f).expanded (2.0f).toNearestInt());
    g.setColour (Palette::bevelLight);
    g.strokePath (lower, PathStrokeType (1.0f));
    g.restoreState();
}

void screw (Graphics& g, Point<float> c)
{
    const auto r = Rectangle<float> (9.0f, 9.0f).withCentre (c);
    g.setGradientFill (ColourGradient (Palette::metalLight, r.getTopLeft(), Palette::metalDark, r.getBottomRight(), false));
    g.fillEllipse (r);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawLine (c.x - 3.0f, c.y + 2.0f, c.x + 3.0f, c.y - 2.0f, 1.3f);
}

// Captions are centred on (cx, cy). The font's capitals are a little over half its height: at 15
// they are 8 pixels high at scale 1 and stay at 6 at the window's default scale, 0.75.
constexpr float captionHeight = 15.0f;

void caption (Graphics& g, const String& text, float cx, float cy, float height = captionHeight,
              Colour colour = Palette::label, float kerning = 0.16f)
{
    g.setColour (colour);
    g.setFont (labelFont (height, kerning));
    g.drawText (text, Rectangle<float> (cx - 150.0f, cy - (height + 4.0f) * 0.5f, 300.0f, height + 4.0f), Justification::centred, false);
}

void sectionPanel (Graphics& g, Rectangle<float> r)
{
    g.setGradientFill (ColourGradient (Colour (0xff25272c), r.getTopLeft(), Colour (0xff1b1c20), r.getBottomLeft(), false));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (Colours::black.withAlpha (0.55f));
    g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (Colours::white.withAlpha (0.06f));
    g.drawLine (r.getX() + 8.0f, r.getY() + 1.5f, r.getRight() - 8.0f, r.getY() + 1.5f, 1.0f);
}

void paintBackground (Graphics& g, int w, int h)
{
    const auto W = (float) w, H = (float) h;

    // Panel with a fine vertical brush.
    g.setGradientFill (ColourGradient (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, H, false));
    g.fillAll();
    Random brush (2);
    for (int x = 0; x < w; ++x)
    {
        g.setColour (Colours::white.withAlpha (0.012f + 0.018f * brush.nextFloat()));
        g.fillRect ((float) x, 0.0f, 1.0f, H);
    }
    g.setColour (Colours::black.withAlpha (0.7f));
    g.drawRect (Rectangle<float> (W, H), 2.0f);
    g.setColour (Colours::white.withAlpha (0.08f));
    g.drawLine (2.0f, 2.5f, W - 2.0f, 2.5f, 1.0f);

    for (auto p : { Point<float> (10.0f, 10.0f), Point<float> (W - 10.0f, 10.0f), Point<float> (10.0f, H - 10.0f), Point<float> (W - 10.0f, H - 10.0f) })
        screw (g, p);

    // Header: maker and the preset bar (box 40,33 150x20; buttons from x 224 to 322 at y 36, whose
    // icons carry their own plates).
    caption (g, "MORVENLABS", 115.0f, 19.0f, captionHeight, Palette::subLabel, 0.22f);
    bevelRecess (g, { 36.0f, 30.0f, 158.0f, 26.0f }, 5.0f);
    g.setColour (Palette::accent.withAlpha (0.7f));
    g.fillRoundedRectangle ({ 41.0f, 52.0f, 148.0f, 1.5f }, 0.7f);
    caption (g, "PRESET", 243.0f, 27.5f, captionHeight, Palette::subLabel, 0.1f);
    caption (g, "STORE", 301.5f, 27.5f, captionHeight, Palette::subLabel, 0.1f);

    // Meter: the bars are 90 wide at x 297, lit in rows 51-58 (left) and 60-67 (right); the frame
    // begins below the save and delete icons, which end at row 47.
    bevelRecess (g, { 293.0f, 49.0f, 98.0f, 21.0f }, 4.0f);
    caption (g, "L", 287.5f, 55.0f, captionHeight, Palette::subLabel, 0.0f);
    caption (g, "R", 287.5f, 64.0f, captionHeight, Palette::subLabel, 0.0f);

    // Product name to the right of the display.
    const auto logoFont = labelFont (34.0f, 0.08f);
    const auto logoWidth = logoFont.getStringWidthFloat ("VORN2");
    const auto logoX = 330.0f - logoWidth * 0.5f;
    g.setFont (logoFont);
    g.setColour (Palette::label);
    g.drawText ("VORN", Rectangle<float> (logoX, 80.0f, 120.0f, 36.0f), Justification::centredLeft, false);
    g.setColour (Palette::accent);
    g.drawText ("2", Rectangle<float> (logoX + logoFont.getStringWidthFloat ("VORN"), 80.0f, 30.0f, 36.0f), Justification::centredLeft, false);
    caption (g, "BAND PUMP", 330.0f, 122.0f, captionHeight, Palette::subLabel, 0.12f);

    // Gain-curve display (58,87 187x89).
    sectionPanel (g, { 48.0f, 78.0f, 207.0f, 108.0f });
    bevelRecess (g, { 56.0f, 85.0f, 191.0f, 93.0f }, 4.0f);
    g.setColour (Colours::white.withAlpha (0.05f));
    for (int i = 1; i < 4; ++i)
        g.drawHorizontalLine (87 + 89 * i / 4, 58.0f, 245.0f);
    for (int i = 1; i < 8; ++i)
        g.drawVerticalLine (58 + 187 * i / 8, 87.0f, 176.0f);

    // Division box (285,136 100x33).
    bevelRecess (g, { 283.0f, 134.0f, 104.0f, 37.0f }, 5.0f);
    caption (g, "NOTE DIVISION", 335.0f, 181.5f, captionHeight, Palette::subLabel, 0.1f);

    // Shape section: bias knobs (27,205 and 176,205, 117x98) and the angle sliders below them.
    sectionPanel (g, { 12.0f, 192.0f, 307.0f, 170.0f });
    caption (g, "ATTACK BIAS", 85.5f, 203.0f);
    caption (g, "RELEASE BIAS", 234.5f, 203.0f);
    // Angle slider slots, centred on the thumbs' row (y 319).
    for (auto slot : { Range<float> (40.0f, 152.0f), Range<float> (190.0f, 302.0f) })
    {
        bevelRecess (g, { slot.getStart(), 315.0f, slot.getLength(), 8.0f }, 4.0f);
        for (int i = 0; i <= 4; ++i)
        {
            const auto x = slot.getStart() + 6.0f + (slot.getLength() - 12.0f) * (float) i / 4.0f;
            g.setColour (Palette::tick);
            g.fillRect (x - 0.5f, 309.0f, 1.0f, 4.0f);
        }
    }
    caption (g, "ATTACK SHAPE", 96.0f, 350.0f, captionHeight);
    caption (g, "RELEASE SHAPE", 246.0f, 350.0f, captionHeight);

    // Crossover slider (325,210 58x221): thumbs' centres run from y 239 (top) to 402 (bottom).
    sectionPanel (g, { 322.0f, 192.0f, 71.0f, 248.0f });
    caption (g, "BANDS", 357.0f, 203.0f);
    bevelRecess (g, { 349.0f, 232.0f, 10.0f, 177.0f }, 5.0f);
    g.setFont (labelFont (captionHeight, 0.0f));
    for (auto f : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        const auto proportion = std::pow ((f - 20.0) / 19980.0, 0.4);
        const auto y = (float) (239.0 + (1.0 - proportion) * 163.0);
        g.setColour (Palette::tick);
        g.fillRect (361.0f, y - 0.5f, 6.0f, 1.0f);
        g.setColour (Palette::subLabel);
        const auto text = f >= 1000.0 ? String ((int) (f / 1000.0)) + "k" : String ((int) f);
        g.drawText (text, Rectangle<float> (370.0f, y - 8.0f, 24.0f, 16.0f), Justification::centredLeft, false);
    }

    // Dynamics section: comp button (64,380 60x54) and threshold fader (122,379 187x62).
    sectionPanel (g, { 12.0f, 366.0f, 307.0f, 82.0f });
    caption (g, "THRESHOLD", 215.5f, 374.5f);

    // Pump section: depth (50,465) and gain (50,598) knobs, the big rate knob centred at (190, 535).
    sectionPanel (g, { 12.0f, 454.0f, 377.0f, 258.0f });
    caption (g, "DEPTH", 101.0f, 555.0f, captionHeight);
    caption (g, "OUTPUT", 101.0f, 688.0f, captionHeight);
    caption (g, "RATE", 190.5f, 611.5f, 16.0f);
    g.setColour (Colours::black.withAlpha (0.35f));
    g.drawEllipse (Rectangle<float> (136.0f, 136.0f).withCentre ({ 190.5f, 536.0f }), 2.0f);
    // A perforated grille on the right.
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 6; ++col)
        {
            const auto cx = 322.0f + 10.0f * (float) col + ((row % 2) != 0 ? 5.0f : 0.0f);
            const auto cy = 476.0f + 12.0f * (float) row;
            if (cx > 376.0f)
                continue;
            const auto hole = Rectangle<float> (6.0f, 6.0f).withCentre ({ cx, cy });
            g.setColour (Palette::recess);
            g.fillEllipse (hole);
            g.setColour (Colours::white.withAlpha (0.07f));
            g.drawEllipse (hole.translated (0.0f, 0.8f), 0.6f);
        }

    // Power (150,762 37x34) and the footer plate.
    caption (g, "POWER", 168.5f, 748.5f, captionHeight);
    g.setColour (Palette::accent.withAlpha (0.5f));
    g.drawLine (40.0f, 779.0f, 130.0f, 779.0f, 1.0f);
    g.drawLine (207.0f, 779.0f, 361.0f, 779.0f, 1.0f);
    caption (g, String (CharPointer_UTF8 ("MORVENLABS  \xc2\xb7  VORN2")), W * 0.5f, 828.5f, captionHeight, Palette::subLabel, 0.22f);
}

//==============================================================================
void paintPlaceholder (Graphics& g, int size)
{
    const Rectangle<float> r (1.0f, 1.0f, (float) size - 2.0f, (float) size - 2.0f);
    g.setGradientFill (ColourGradient (Palette::metalLight, r.getTopLeft(), Palette::metalDark, r.getBottomRight(), false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (Palette::accent);
    g.fillEllipse (r.reduced ((float) size * 0.35f));
}

bool writePng (const Image& image, const File& file)
{
    file.deleteFile();
    FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    PNGImageFormat png;
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}

using Painter = std::function<Image()>;

std::map<String, Painter> painters()
{
    const KnobStyle mix { Palette::accent, 0.26f, 0.175f, 0.046f, 11 };
    const KnobStyle bias { Palette::accentViolet, 0.32f, 0.21f, 0.052f, 9 };

    return {
        { "vrn2_mixknob.png", [mix] { return drawStrip (357, 330, 64, [mix] (Graphics& g, int k) { paintKnob (g, { 357.0f, 330.0f }, (float) k / 63.0f, mix); }); } },
        { "vrn2_release.png", [bias] { return drawStrip (330, 276, 64, [bias] (Graphics& g, int k) { paintKnob (g, { 330.0f, 276.0f }, (float) k / 63.0f, bias); }); } },
        { "vrn2_fader.png", [] { return drawStrip (561, 186, 64, [] (Graphics& g, int k) { paintFader (g, 561, 186, (float) k / 63.0f); }); } },
        { "vrn2_led.png", [] { return drawStrip (405, 120, 64, [] (Graphics& g, int k) { paintLed (g, 405, (float) k / 63.0f); }); } },
        { "P_Up.png", [] { return drawStrip (16, 16, 2, [] (Graphics& g, int k) { paintArrow (g, k == 1, true); }); } },
        { "P_Down.png", [] { return drawStrip (16, 16, 2, [] (Graphics& g, int k) { paintArrow (g, k == 1, false); }); } },
        { "P_Save.png", [] { return drawStrip (16, 16, 2, [] (Graphics& g, int k) { paintSaveIcon (g, k == 1); }); } },
        { "P_Reset.png", [] { return drawStrip (16, 16, 2, [] (Graphics& g, int k) { paintDeleteIcon (g, k == 1); }); } },
        { "pwr_offon.png", [] { return drawStrip (37, 34, 2, [] (Graphics& g, int k) { paintPowerButton (g, 37, 34, k == 1); }); } },
        { "cmpbtn.png", [] { return drawStrip (60, 54, 2, [] (Graphics& g, int k) { paintCompButton (g, 60, 54, k == 1); }); } },
        { "slider_tab.png", [] { return drawStrip (102, 102, 1, [] (Graphics& g, int) { paintSliderTab (g, 102); }); } },
        { "bias_slider_bar.png", [] { return drawStrip (171, 94, 1, [] (Graphics& g, int) { paintBiasBar (g, 171, 94); }); } },
        { "band_slider_bar.png", [] { return drawStrip (11, 171, 1, [] (Graphics& g, int) { paintBandBar (g, 11, 171); }); } },
        { "Vorn2_Back.png", [] { return drawStrip (401, 854, 1, [] (Graphics& g, int) { paintBackground (g, 401, 854); }); } },
    };
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: vorn2_artwork <font file> <output folder> <file name>...\n";
        return 2;
    }

    // The framework's font and glyph caches are released at its shut-down.
    ScopedJuceInitialiser_GUI framework;

    MemoryBlock fontData;
    if (! File (String (argv[1])).loadFileAsData (fontData) || fontData.getSize() == 0)
    {
        std::cerr << "vorn2_artwork: cannot read the font " << argv[1] << "\n";
        return 1;
    }
    typeface = Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    const File outDir { String (argv[2]) };
    if (! outDir.createDirectory())
    {
        std::cerr << "vorn2_artwork: cannot create " << argv[2] << "\n";
        return 1;
    }

    const auto known = painters();
    for (int i = 3; i < argc; ++i)
    {
        const String name (argv[i]);
        const auto it = known.find (name);
        const auto image = it != known.end() ? it->second()
                                             : drawStrip (16, 16, 1, [] (Graphics& g, int) { paintPlaceholder (g, 16); });
        if (! writePng (image, outDir.getChildFile (name)))
        {
            std::cerr << "vorn2_artwork: cannot write " << name << "\n";
            return 1;
        }
    }
    typeface = nullptr;
    return 0;
}
