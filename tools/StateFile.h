#pragma once

#include <cstdint>

namespace vorn2::cli
{
/** The largest state file `--state-in` reads, sized so that every file `--state-out` writes reads again:
    the file's header and two chunk headers, the processor chunk at its largest (the longest state text
    the plug-in takes and saves, with the chunk's own header and closing zero) and the parameter chunk
    with one entry per parameter at the longest identifier a host allows. */
int64_t largestStateFileBytes();
} // namespace vorn2::cli
