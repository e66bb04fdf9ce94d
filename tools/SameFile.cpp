#include "SameFile.h"

#include "CommandLine.h"

#include <optional>
#include <sys/stat.h>

namespace vorn2::cli
{
namespace
{
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;            // empty for a file that is there; its name in the folder otherwise
    bool characterDevice = false;

    bool operator== (const Identity& other) const
    {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

/** Where `file` lies: the file itself (links followed), or, when there is nothing of that name yet,
    its folder and its name in it. Nothing when not even the folder is there. */
std::optional<Identity> identityOf (const juce::File& file)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return Identity { info.st_dev, info.st_ino, {}, S_ISCHR (info.st_mode) };

    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return Identity { info.st_dev, info.st_ino, file.getFileName().toStdString(), false };

    return std::nullopt;
}
} // namespace

void refuseSameFile (const NamedFile& a, const NamedFile& b)
{
    if (a.file == juce::File() || b.file == juce::File())
        return;

    const auto first = identityOf (a.file);
    const auto second = identityOf (b.file);

    if (! first.has_value() || ! second.has_value() || ! (*first == *second) || first->characterDevice)
        return;

    throw UsageError (a.option + " and " + b.option + " are the same file (" + b.file.getFullPathName().toStdString() + "): "
                      + (a.written && b.written ? "one output would replace the other" : "the render would replace what it reads"));
}
} // namespace vorn2::cli
