// Files, folders and links made, seen and removed by their names as bytes, relative to open folders,
// so that tests and fuzz entries can lay out what the framework's own file functions cannot handle:
// names that are not valid UTF-8 and paths longer than the system's path limit.
#pragma once

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn2::test::raw
{
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/** Closes a descriptor when it goes. */
class Fd
{
public:
    explicit Fd (int descriptor = -1) noexcept : fd (descriptor) {}
    Fd (Fd&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    Fd& operator= (Fd&& other) noexcept
    {
        std::swap (fd, other.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

private:
    int fd;
};

inline std::vector<std::string> split (const std::string& path)
{
    std::vector<std::string> parts;

    for (size_t start = 0; start <= path.size();)
    {
        auto end = path.find ('/', start);
        end = end == std::string::npos ? path.size() : end;

        if (end > start)
            parts.push_back (path.substr (start, end - start));

        start = end + 1;
    }

    return parts;
}

/** Opens (making it where missing) the folder `relative` below the open folder `base`. */
inline Fd openFolders (int base, const std::vector<std::string>& relative)
{
    Fd at (::openat (base, ".", folderFlags));

    for (const auto& part : relative)
    {
        if (! at.isOpen())
            break;

        ::mkdirat (at.get(), part.c_str(), 0755);
        at = Fd (::openat (at.get(), part.c_str(), folderFlags));
    }

    return at;
}

/** Runs `act (folderFd, lastName)` on the folder of `relative` below `base` (made where missing). */
template <typename Action>
bool inFolderOf (const std::string& base, const std::string& relative, Action&& act)
{
    auto parts = split (relative);

    if (parts.empty())
        return false;

    const auto last = parts.back();
    parts.pop_back();
    const Fd baseFd (::open (base.c_str(), folderFlags));
    const auto folder = openFolders (baseFd.get(), parts);
    return folder.isOpen() && act (folder.get(), last);
}

/** Writes `content` to the file `relative` (names as bytes) below `base`, making its folders. */
inline bool writeFile (const std::string& base, const std::string& relative, const std::string& content)
{
    return inFolderOf (base, relative, [&content] (int folder, const std::string& name)
    {
        const Fd file (::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        return file.isOpen() && ::write (file.get(), content.data(), content.size()) == (ssize_t) content.size();
    });
}

/** Makes the folder `relative` below `base`, with its parents. */
inline bool makeFolder (const std::string& base, const std::string& relative)
{
    const Fd baseFd (::open (base.c_str(), folderFlags));
    return openFolders (baseFd.get(), split (relative)).isOpen();
}

/** Makes a link `relative` below `base` that holds the text `target`, replacing what was there. */
inline bool makeLink (const std::string& base, const std::string& relative, const std::string& target)
{
    return inFolderOf (base, relative, [&target] (int folder, const std::string& name)
    {
        ::unlinkat (folder, name.c_str(), 0);
        return ::symlinkat (target.c_str(), folder, name.c_str()) == 0;
    });
}

/** The names in the open folder `folder`, without "." and "..". */
inline std::vector<std::string> namesIn (int folder)
{
    std::vector<std::string> names;
    const int listing = ::fcntl (folder, F_DUPFD_CLOEXEC, 0);
    DIR* items = listing >= 0 ? ::fdopendir (listing) : nullptr;

    if (items == nullptr)
    {
        if (listing >= 0)
            ::close (listing);
        return names;
    }

    while (const auto* item = ::readdir (items))
        if (std::string (item->d_name) != "." && std::string (item->d_name) != "..")
            names.emplace_back (item->d_name);

    ::closedir (items);
    return names;
}

/** Removes everything in the open folder `folder`, links not followed, at any depth. */
inline void emptyFolder (int folder)
{
    for (const auto& name : namesIn (folder))
    {
        if (::unlinkat (folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;

        if (const Fd inner (::openat (folder, name.c_str(), folderFlags)); inner.isOpen())
            emptyFolder (inner.get());

        ::unlinkat (folder, name.c_str(), AT_REMOVEDIR);
    }
}

/** Removes the folder `path` and everything in it. */
inline void removeTree (const std::string& path)
{
    if (const Fd folder (::open (path.c_str(), folderFlags)); folder.isOpen())
        emptyFolder (folder.get());

    ::rmdir (path.c_str());
}

/** Everything below the open folder `folder`, links not followed: relative path (bytes) to content,
    "/" for a folder and "-> target" for a link. */
inline void snapshotInto (int folder, const std::string& prefix, std::map<std::string, std::string>& entries)
{
    for (const auto& name : namesIn (folder))
    {
        const auto path = prefix + name;
        struct stat info {};

        if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        // Buffers on the heap: this recurses once per folder level, and trees here go 1500 deep.
        if (S_ISLNK (info.st_mode))
        {
            std::vector<char> target (4096);
            const auto length = ::readlinkat (folder, name.c_str(), target.data(), target.size());
            entries[path] = "-> " + std::string (target.data(), (size_t) std::max<ssize_t> (0, length));
        }
        else if (S_ISDIR (info.st_mode))
        {
            entries[path] = "/";

            if (const Fd inner (::openat (folder, name.c_str(), folderFlags)); inner.isOpen())
                snapshotInto (inner.get(), path + "/", entries);
        }
        else if (S_ISREG (info.st_mode))
        {
            std::string content;

            if (const Fd file (::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)); file.isOpen())
            {
                std::vector<char> buffer (4096);

                for (ssize_t got; (got = ::read (file.get(), buffer.data(), buffer.size())) > 0;)
                    content.append (buffer.data(), (size_t) got);
            }

            entries[path] = content;
        }
        else
        {
            entries[path] = "(special)";
        }
    }
}

inline std::map<std::string, std::string> snapshot (const std::string& path)
{
    std::map<std::string, std::string> entries;

    if (const Fd folder (::open (path.c_str(), folderFlags)); folder.isOpen())
        snapshotInto (folder.get(), "", entries);

    return entries;
}
} // namespace vorn2::test::raw
