/*
 * Checks a state text "<length>.<characters>" before anything decodes it: a decimal byte count
 * capped by largestStateBytes(), a '.', then exactly as many alphabet characters as that count
 * needs, read in one pass.
 */
#include "LV2StateText.h"

#include "OutsideXml.h"

#include <cstring>

namespace vorn2::plugins
{
size_t largestStateBytes() noexcept
{
    return 8 + OutsideXml::maxTextBytes;
}

bool isWellFormedStateText (const char* text, size_t size) noexcept
{
    if (text == nullptr || size == 0)
        return false;

    // At most one zero byte, at the very end.
    if (text[size - 1] == '\0')
        --size;

    size_t position = 0;
    size_t length = 0;

    while (position < size && text[position] >= '0' && text[position] <= '9')
    {
        if (position == 0 && text[position] == '0')
            return false;

        length = length * 10 + static_cast<size_t> (text[position] - '0');
        ++position;

        // Checked after each digit, so a long run of digits is refused as soon as it passes the
        // limit.
        if (length > largestStateBytes())
            return false;
    }

    if (position == 0 || length == 0 || position >= size || text[position] != '.')
        return false;

    ++position;
    // Six bits per character, rounded up: 4 bytes give (32 + 5) / 6 = 6 characters.
    const auto characters = (length * 8 + 5) / 6;

    if (size - position != characters)
        return false;

    static constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    // The '\0' test is needed because strchr finds the alphabet's own terminator.
    for (; position < size; ++position)
        if (text[position] == '\0' || std::strchr (alphabet, text[position]) == nullptr)
            return false;

    return true;
}
} // namespace vorn2::plugins
