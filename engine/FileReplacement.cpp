/*
 * Replaces a named entry of an open folder in one step: it writes a fresh temporary file in that
 * folder, syncs it and renames it over the name. The helpers accept only single plain name parts
 * and write a whole buffer despite short writes.
 */
#include "FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool isPlainName (const std::string& name)
{
    // The two-character string also rejects an embedded NUL, which would cut the name short at
    // openat.
    return ! name.empty() && name != "." && name != ".." && name.find_first_of (std::string ("/\0", 2)) == std::string::npos;
}

bool writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        // A zero-byte write with bytes still left counts as failure, so the loop cannot spin
        // forever.
        if (written <= 0)
            return false;

        bytes += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}
} // namespace

bool FileReplacement::replace (int folderFd, const std::string& name, const void* data, size_t size, const std::string& temporaryStem)
{
    if (folderFd < 0 || ! isPlainName (name) || ! isPlainName (temporaryStem + ".tmp") || (data == nullptr && size > 0))
        return false;

    // A fresh name that nothing (no file, no link, no FIFO) holds yet; a planted entry only costs
    // another try, under a name nobody can foresee.
    std::random_device randomSource;
    std::string temporary;
    int file = -1;

    // The first try uses the bare stem; later tries add sixteen random hex digits. Only EEXIST
    // leads to another of at most 64 tries.
    for (int attempt = 0; attempt < 64 && file < 0; ++attempt)
    {
        char suffix[32];
        std::snprintf (suffix, sizeof (suffix), "-%08x%08x", randomSource(), randomSource());
        temporary = temporaryStem + std::string (attempt == 0 ? "" : suffix) + ".tmp";
        file = ::openat (folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);

        if (file < 0 && errno != EEXIST)
            return false;
    }

    if (file < 0)
        return false;

    const bool synced = writeAll (file, data, size) && ::fsync (file) == 0;
    // close runs even when the write or sync failed, so the descriptor is never leaked.
    const bool written = ::close (file) == 0 && synced;

    if (! written || ::renameat (folderFd, temporary.c_str(), folderFd, name.c_str()) != 0)
    {
        ::unlinkat (folderFd, temporary.c_str(), 0);
        return false;
    }

    // The rename itself reaches the disk only with the folder.
    ::fsync (folderFd);
    return true;
}
