#pragma once

#include <cstddef>
#include <string>

/** Replaces a file in one step, in a folder that others may be able to write to: the new content is
    written to a file made afresh in the same open folder (O_CREAT | O_EXCL | O_NOFOLLOW, so an entry
    planted at that name, be it a link, a FIFO or a file, is never opened but only costs another name),
    synced, renamed over the old entry (a link there is replaced, not followed) and the folder synced.
    A reader sees either the old file or the whole new one. */
namespace FileReplacement
{
/** Replaces the entry `name` (a plain name: no separator, not "." or "..") of the open folder
    `folderFd` by a regular file holding `size` bytes of `data`, with mode 0644 less the process's
    umask. The temporary file is named `temporaryStem` + ".tmp" at first and `temporaryStem` + a random
    suffix + ".tmp" where that is taken; it is removed again on any failure. False when any step
    fails; the old entry is then left as it was. */
bool replace (int folderFd, const std::string& name, const void* data, size_t size, const std::string& temporaryStem);
} // namespace FileReplacement
