// The text in which Vorn2's LV2 state travels: the processor's state as the framework's LV2 client
// writes it, "<length>.<characters>" (the framework's base64 form of the state's bytes).
#pragma once

#include <cstddef>

namespace vorn2::plugins
{
/** The most bytes a state of the processor may have: its 8-byte header and the largest state text the
    processor reads. A longer state is refused before anything is decoded. */
size_t largestStateBytes() noexcept;

/** True when `size` bytes at `text` are a state text as the framework's LV2 client writes it: a
    decimal length from 1 to largestStateBytes() with no sign or leading zero, a '.', exactly the
    number of characters of the framework's base64 alphabet that length needs, and at most a closing
    zero byte. Anything else (a host's damaged or hostile state) is refused here, before the framework
    sizes a buffer by the length it reads or decodes what follows. Reads no byte past `size`. */
bool isWellFormedStateText (const char* text, size_t size) noexcept;
} // namespace vorn2::plugins
