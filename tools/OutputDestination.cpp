#include "OutputDestination.h"

#include "CommandLine.h"
#include "Interrupts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn2::cli
{
namespace
{
constexpr size_t bufferBytes = 1 << 16;

/** A temporary file is sent on to the disk in windows of this size while it is written, so that the
    sync that puts it in place finds little left to do. */
constexpr int64_t writeBackWindowBytes = 8 << 20;

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

/** Follows links from `path` to what they finally name, which need not exist yet. */
std::string followLinks (std::string path, std::string& problem)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        std::vector<char> target ((size_t) std::max<off_t> (info.st_size, 255) + 1);
        const auto length = ::readlink (path.c_str(), target.data(), target.size());
        if (length < 0 || (size_t) length >= target.size())
        {
            problem = length < 0 ? std::strerror (errno) : "its link changed while it was read";
            return {};
        }

        const std::string named (target.data(), (size_t) length);
        path = (! named.empty() && named[0] == '/') ? named : folderOf (path) + "/" + named;
    }

    problem = std::strerror (ELOOP);
    return {};
}

int openNewTemporary (const std::string& target, std::string& temporary)
{
    std::random_device seed;
    std::mt19937_64 random ((uint64_t) seed() << 32 ^ seed());

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[17];
        std::snprintf (suffix, sizeof (suffix), "%016llx", (unsigned long long) random());
        temporary = folderOf (target) + "/." + nameOf (target) + "." + suffix + ".part";

        // 0666 as for any new file: the user's umask decides.
        const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

OutputDestination::OutputDestination (const juce::File& path)
    : shownName (path.getFullPathName().toStdString())
{
    try
    {
        open();
    }
    catch (...)
    {
        // The destructor does not run for an object never made: nothing opened or made stays behind.
        if (descriptor >= 0)
            ::close (descriptor);
        if (! temporaryPath.empty())
            ::unlink (temporaryPath.c_str());
        throw;
    }
}

OutputDestination::OutputDestination (StandardOutput) : shownName ("standard output")
{
    struct stat info {};
    if (::fstat (STDOUT_FILENO, &info) != 0)
        fail (std::strerror (errno));
    if (::isatty (STDOUT_FILENO))
        fail ("it is a terminal; pipe it into a program or give --out FILE");

    // A pipe gets a description of its own that does not wait, so that a reader that stops reading
    // cannot hold the command past an interrupt; the one the shell handed over stays as it was.
    descriptor = STDOUT_FILENO;
    closeDescriptor = false;
    if (S_ISFIFO (info.st_mode))
    {
        const int own = ::open ("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat opened {};
        if (own >= 0 && ::fstat (own, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino)
        {
            descriptor = own;
            closeDescriptor = true;
        }
        else if (own >= 0)
            ::close (own);
    }
    buffer.reserve (bufferBytes);
}

void OutputDestination::openFifo()
{
    // Opening a FIFO that nobody reads yet fails at once when it does not wait: it is tried again until
    // a reader comes or the command is interrupted.
    for (;;)
    {
        descriptor = ::open (targetPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (descriptor >= 0 || errno != ENXIO)
            return;
        interrupts::pause (20);
    }
}

void OutputDestination::open()
{
    // A device or FIFO is opened by the name given (links followed by the system, which also knows the
    // links that name no path, such as /dev/stdout on a pipe); a file is replaced where its links lead.
    struct stat existing {};
    bool exists = ::stat (shownName.c_str(), &existing) == 0;
    if (exists && (S_ISCHR (existing.st_mode) || S_ISFIFO (existing.st_mode)))
    {
        targetPath = shownName;
    }
    else
    {
        std::string problem;
        targetPath = followLinks (shownName, problem);
        if (targetPath.empty())
            fail (problem);

        exists = ::stat (targetPath.c_str(), &existing) == 0;
        if (! exists && errno != ENOENT)
            fail (std::strerror (errno));
    }

    if (exists && S_ISDIR (existing.st_mode))
        fail ("it is a folder");

    if (exists && (S_ISCHR (existing.st_mode) || S_ISFIFO (existing.st_mode)))
    {
        // Writing into a FIFO waits until someone reads it, as it does for any writer.
        if (S_ISFIFO (existing.st_mode))
            openFifo();
        else
            descriptor = ::open (targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (descriptor < 0)
            fail (std::strerror (errno));

        struct stat opened {};
        if (::fstat (descriptor, &opened) != 0 || ! (S_ISCHR (opened.st_mode) || S_ISFIFO (opened.st_mode)))
            fail ("it was replaced while it was opened");
    }
    else if (exists && ! S_ISREG (existing.st_mode))
    {
        fail ("it is not a file, a character device or a FIFO");
    }
    else
    {
        descriptor = openNewTemporary (targetPath, temporaryPath);
        if (descriptor < 0)
        {
            temporaryPath.clear();
            fail (std::strerror (errno));
        }

        // The replacement keeps what the file it replaces allowed, and its owner where we may.
        if (exists)
        {
            if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
                [[maybe_unused]] const auto ignored = ::fchown (descriptor, existing.st_uid, existing.st_gid);
            if (::fchmod (descriptor, existing.st_mode & 07777) != 0)
                fail (std::strerror (errno));
        }
    }

    buffer.reserve (bufferBytes);
}

OutputDestination::~OutputDestination()
{
    if (descriptor >= 0 && closeDescriptor)
        ::close (descriptor);
    if (! committed && ! temporaryPath.empty())
        ::unlink (temporaryPath.c_str());
}

void OutputDestination::fail (const std::string& why) const
{
    throw RunError ("cannot write " + (shownName == "standard output" ? shownName : "'" + shownName + "'") + ": " + why);
}

void OutputDestination::write (const void* data, size_t bytes)
{
    jassert (! committed);
    const auto* from = static_cast<const char*> (data);
    appended += (int64_t) bytes;

    while (bytes > 0)
    {
        const auto room = bufferBytes - buffer.size();
        const auto taken = std::min (room, bytes);
        buffer.insert (buffer.end(), from, from + taken);
        from += taken;
        bytes -= taken;

        if (buffer.size() == bufferBytes)
            flushBuffer();
    }
}

void OutputDestination::writeAt (int64_t offset, const void* data, size_t bytes)
{
    jassert (! writesStraightThrough() && offset >= 0 && offset + (int64_t) bytes <= appended);
    flushBuffer();
    size_t done = 0;
    while (done < bytes)
    {
        const auto written = ::pwrite (descriptor, static_cast<const char*> (data) + done, bytes - done, (off_t) (offset + (int64_t) done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail (written < 0 ? std::strerror (errno) : "nothing could be written");
        done += (size_t) written;
    }
}

size_t OutputDestination::readAt (int64_t offset, void* into, size_t bytes)
{
    if (writesStraightThrough())
        return 0;
    flushBuffer();
    size_t done = 0;
    while (done < bytes)
    {
        const auto got = ::pread (descriptor, static_cast<char*> (into) + done, bytes - done, (off_t) (offset + (int64_t) done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += (size_t) got;
    }
    return done;
}

void OutputDestination::flushBuffer()
{
    size_t done = 0;
    while (done < buffer.size())
    {
        const auto written = ::write (descriptor, buffer.data() + done, buffer.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
        {
            interrupts::waitFor (descriptor, POLLOUT);
            continue;
        }
        if (written < 0 && errno == EPIPE)
            fail ("its reader went away before the end");
        if (written <= 0)
            fail (written < 0 ? std::strerror (errno) : "nothing could be written");
        done += (size_t) written;
    }
    buffer.clear();
    startWriteBack();
}

void OutputDestination::startWriteBack()
{
#if defined (__linux__)
    // Each full window is sent on as soon as it is written, without waiting for the disk. Only a hint:
    // a failure here is reported by the sync at commit().
    if (temporaryPath.empty() || appended - writeBackStart < writeBackWindowBytes)
        return;
    const auto start = writeBackStart;
    writeBackStart = appended - appended % writeBackWindowBytes;
    ::sync_file_range (descriptor, (off_t) start, (off_t) (writeBackStart - start), SYNC_FILE_RANGE_WRITE);
#endif
}

void OutputDestination::commit()
{
    flushBuffer();

    if (! temporaryPath.empty() && ::fsync (descriptor) != 0)
        fail (std::strerror (errno));

    const int fd = descriptor;
    descriptor = -1;
    if (closeDescriptor && ::close (fd) != 0 && errno != EINTR)
        fail (std::strerror (errno));

    if (! temporaryPath.empty() && ::rename (temporaryPath.c_str(), targetPath.c_str()) != 0)
        fail (std::strerror (errno));

    committed = true;
}

void writeWholeOutput (const juce::File& path, const void* data, size_t bytes)
{
    OutputDestination destination (path);
    destination.write (data, bytes);
    destination.commit();
}
} // namespace vorn2::cli
