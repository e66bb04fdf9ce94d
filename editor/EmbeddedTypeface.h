#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's text face, made once from the embedded font and shared by every look and label that
    holds one of these. Hold it as a juce::SharedResourcePointer<EmbeddedTypeface>: the typeface is
    made when the first holder appears and released with the last one. */
struct EmbeddedTypeface
{
    EmbeddedTypeface();

    /** The typeface of the font resource basic_sans_serif_7_ttf. */
    juce::Typeface::Ptr typeface;

    /** A plain font on the typeface at the given height. */
    juce::Font withHeight (float height) const;
};
