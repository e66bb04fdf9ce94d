#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace vorn2::cli
{
/** One file the command was given, under the option that named it. */
struct NamedFile
{
    std::string option;    // "--in"
    juce::File file;       // none: not given
    bool written = false;  // the command replaces it
};

/** Refuses, with a UsageError naming both options, `a` and `b` when they are one file: the same device
    and inode (through links and hard links too), or, for a file not there yet, the same name in the same
    folder. A character device is never refused (writing /dev/null twice loses nothing). Looks only at
    the names: nothing is opened or read. */
void refuseSameFile (const NamedFile& a, const NamedFile& b);
} // namespace vorn2::cli
