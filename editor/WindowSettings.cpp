#include "WindowSettings.h"

#include "FileReplacement.h"
#include "OutsideXml.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The framework's properties-file format.
const juce::Identifier fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };

/** The values of a settings file's text, or nothing when it is not a settings file as the framework
    writes them: a "PROPERTIES" root whose "VALUE" children hold plain text. The framework writes a
    value that looks like XML as an element instead; such a file is not read, nor one with elements
    below the values. */
std::optional<juce::StringPairArray> checkedValues (const juce::MemoryBlock& text, bool ignoreCaseOfKeys)
{
    const auto tree = OutsideXml::readTree (text.getData(), text.getSize());

    if (! tree.hasType (fileTag))
        return std::nullopt;

    juce::StringPairArray values (ignoreCaseOfKeys);

    for (const auto& value : tree)
    {
        if (value.getNumChildren() > 0)
            return std::nullopt;

        for (int i = 0; i < value.getNumProperties(); ++i)
            if (value[value.getPropertyName (i)].toString().containsChar ('<'))
                return std::nullopt;

        const auto name = value[nameAttribute].toString();

        if (value.hasType (valueTag) && name.isNotEmpty())
            values.set (name, value[valueAttribute].toString());
    }

    return values;
}
} // namespace

//==============================================================================
WindowSettings::File::File (const juce::File& location, const juce::PropertiesFile::Options& o)
    : juce::PropertySet (o.ignoreCaseOfKeyNames), file (location), options (o)
{
    // One open, one read: the bytes checked are the bytes whose values are kept.
    const int fd = OutsideXml::openToRead (file);

    if (fd < 0)
    {
        readable = errno != EACCES && errno != EPERM;
        return;
    }

    const auto content = OutsideXml::readSmallOpenFile (fd);
    ::close (fd);

    if (! content.has_value())
        return;

    if (const auto values = checkedValues (*content, o.ignoreCaseOfKeyNames))
        getAllProperties().addArray (*values);
}

WindowSettings::File::~File()
{
    saveIfNeeded();
}

bool WindowSettings::File::save()
{
    const juce::ScopedLock scopedLock (getLock());
    stopTimer();

    if (! readable || options.doNotSave || file == juce::File() || file.isDirectory()
        || ! file.getParentDirectory().createDirectory())
        return false;

    // Every value as text in "val": the framework's own save would parse a value that looks like XML
    // with its XML parser, and the values come from outside.
    juce::XmlElement document (fileTag);
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = document.createNewChildElement (valueTag);
        value->setAttribute (nameAttribute, values.getAllKeys()[i]);
        value->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    // Replaced as the preset store replaces a preset, in the folder's own handle: the all-users
    // folder may be writable by other users, who could plant a link or a FIFO at any name there.
    const auto text = document.toString().toStdString();
    const int folder = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
        return false;

    const bool replaced = FileReplacement::replace (folder, file.getFileName().toStdString(), text.data(), text.size(),
                                                    "." + file.getFileName().toStdString() + "-save");
    ::close (folder);

    if (! replaced)
        return false;

    needsWriting = false;
    return true;
}

bool WindowSettings::File::saveIfNeeded()
{
    const juce::ScopedLock scopedLock (getLock());
    return ! needsWriting || save();
}

bool WindowSettings::File::needsToBeSaved() const
{
    const juce::ScopedLock scopedLock (getLock());
    return needsWriting;
}

void WindowSettings::File::propertyChanged()
{
    needsWriting = true;

    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void WindowSettings::File::timerCallback()
{
    saveIfNeeded();
}

//==============================================================================
WindowSettings::~WindowSettings()
{
    // The user's file falls back to the all-users one, so it goes first.
    ownFile.reset();
    allUsersFile.reset();
}

WindowSettings::File& WindowSettings::open (const juce::PropertiesFile::Options& options)
{
    auto o = options;
    o.commonToAllUsers = true;
    const auto allUsers = o.getDefaultFile();
    o.commonToAllUsers = false;
    return open (allUsers, o.getDefaultFile(), options);
}

WindowSettings::File& WindowSettings::open (const juce::File& allUsers, const juce::File& own,
                                            const juce::PropertiesFile::Options& options)
{
    if (chosen != nullptr)
        return *chosen;

    allUsersFile = std::make_unique<File> (allUsers, options);
    ownFile = allUsers == own ? nullptr : std::make_unique<File> (own, options);

    if (ownFile != nullptr)
        ownFile->setFallbackPropertySet (allUsersFile.get());

    // As the framework does: the all-users file is saved once to learn whether it can be written
    // (which also replaces one that did not pass the check).
    chosen = (ownFile == nullptr || allUsersFile->save()) ? allUsersFile.get() : ownFile.get();
    return *chosen;
}
