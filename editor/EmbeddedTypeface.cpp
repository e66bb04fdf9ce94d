/*
 * Builds one typeface from the embedded font bytes when constructed and hands out plain fonts on
 * it at any requested height.
 */
#include "EmbeddedTypeface.h"

#include "EmbeddedResources.h"

EmbeddedTypeface::EmbeddedTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (EmbeddedResources::basic_sans_serif_7_ttf,
                                                         (size_t) EmbeddedResources::basic_sans_serif_7_ttfSize))
{
}

juce::Font EmbeddedTypeface::withHeight (float height) const
{
    return juce::Font (typeface).withHeight (height);
}
