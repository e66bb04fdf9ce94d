#include "StandaloneSettings.h"

#include "FileReplacement.h"
#include "LV2StateText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The framework's properties-file format, and the keys of its standalone holder that need more than
// plain text.
const juce::Identifier fileTag { "PROPERTIES" }, valueTag { "VALUE" }, nameAttribute { "name" }, valueAttribute { "val" };
const juce::String deviceSetupKey { "audioSetup" }, stateKey { "filterState" }, lastFileKey { "lastStateFile" };

static_assert (StandaloneSettings::maxFileBytes >= ((8 + OutsideXml::maxTextBytes + 1) * 8 + 5) / 6 + 64 * 1024,
               "the settings file must hold the largest state in base64 and the other values");

/** A descriptor closed when it goes. */
struct Descriptor
{
    explicit Descriptor (int f) : fd (f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int fd;
};

/** Whether every character of `text` can be written in an XML attribute that reads back as it was:
    XML has no way to write the control characters other than tab, line feed and carriage return. */
bool writableAsXml (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff)
            return false;
    }

    return true;
}

/** Whether every element and attribute name in `tree` is made of ASCII letters, digits, '_', '-', ':'
    and '.': the names the framework's XML parser reads whatever the process's locale. The framework
    writes only such names; the outside-XML reader takes any XML name, which the framework's parser would
    then refuse, or read one way in one locale and another way in another. */
bool hasPlainNames (const juce::ValueTree& tree)
{
    const auto plain = [] (const juce::String& name)
    {
        return name.isNotEmpty() && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:.");
    };

    if (! plain (tree.getType().toString()))
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! plain (tree.getPropertyName (i).toString()))
            return false;

    for (const auto& child : tree)
        if (! hasPlainNames (child))
            return false;

    return true;
}

/** The element that a device set-up value holds, read by the outside-XML reader; invalid when the value
    is no such element. */
juce::ValueTree elementOf (const juce::String& value)
{
    return OutsideXml::readTree (value.toRawUTF8(), value.getNumBytesAsUTF8());
}

juce::String describe (int error)
{
    return juce::String (std::strerror (error));
}

juce::String quoted (const juce::File& f)
{
    return "\"" + f.getFullPathName() + "\"";
}

bool refuse (std::string* problem, const char* why)
{
    if (problem != nullptr)
        *problem = why;
    return false;
}

/** Whether a value read from the file is one the framework may be given. */
bool checkValue (const juce::String& key, const juce::String& value, std::string* problem)
{
    if (key == stateKey && value.isNotEmpty()
        && ! vorn2::plugins::isWellFormedStateText (value.toRawUTF8(), value.getNumBytesAsUTF8()))
        return refuse (problem, "its saved state is damaged");

    if (key == lastFileKey && value.isNotEmpty() && ! juce::File::isAbsolutePath (value))
        return refuse (problem, "its last state file is not an absolute path");

    return true;
}
} // namespace

//==============================================================================
std::optional<juce::StringPairArray> StandaloneSettings::readText (const void* data, size_t size, std::string* problem)
{
    const auto tree = OutsideXml::readTree (data, size, maxFileBytes);

    if (! tree.isValid())
    {
        refuse (problem, "it is not well-formed XML within the reader's limits");
        return std::nullopt;
    }

    if (! tree.hasType (fileTag))
    {
        refuse (problem, "it is not a settings file");
        return std::nullopt;
    }

    juce::StringPairArray values (false);

    // As the framework reads it: the "VALUE" children with a name, each holding its value as an element
    // or as the text of "val"; other children are passed over.
    for (const auto& entry : tree)
    {
        const auto key = entry[nameAttribute].toString();

        if (! entry.hasType (valueTag) || key.isEmpty())
            continue;

        juce::String value;

        if (key == deviceSetupKey)
        {
            // The framework's XML parser reads this value: it gets the framework's own text of the
            // checked element, or nothing.
            if (entry.getNumChildren() > 1 || (entry.getNumChildren() == 1 && entry[valueAttribute].toString().isNotEmpty()))
            {
                refuse (problem, "its audio settings are not one element");
                return std::nullopt;
            }

            if (entry.getNumChildren() == 0 && entry[valueAttribute].toString().isNotEmpty())
            {
                refuse (problem, "its audio settings are text, not an element");
                return std::nullopt;
            }

            if (entry.getNumChildren() == 1 && ! hasPlainNames (entry.getChild (0)))
            {
                refuse (problem, "its audio settings hold names the framework does not read");
                return std::nullopt;
            }

            if (entry.getNumChildren() == 1)
                if (auto xml = entry.getChild (0).createXml())
                    value = xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        }
        else
        {
            if (entry.getNumChildren() > 0)
            {
                refuse (problem, "one of its values is an element");
                return std::nullopt;
            }

            value = entry[valueAttribute].toString();
        }

        if (! checkValue (key, value, problem))
            return std::nullopt;

        values.set (key, value);
    }

    return values;
}

std::string StandaloneSettings::writeText (const juce::StringPairArray& values)
{
    juce::XmlElement document (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        const auto key = values.getAllKeys()[i];
        const auto value = values.getAllValues()[i];

        if (key.isEmpty() || ! writableAsXml (key) || ! checkValue (key, value, nullptr))
            continue;

        std::unique_ptr<juce::XmlElement> element;

        if (key == deviceSetupKey && value.isNotEmpty())
        {
            // Written as the framework writes it, an element, from the tree the outside-XML reader made
            // of it, so that the framework's parser is never what decides.
            const auto tree = elementOf (value);

            if (! tree.isValid() || ! hasPlainNames (tree) || (element = tree.createXml()) == nullptr)
                continue;
        }
        else if (! writableAsXml (value))
        {
            continue;
        }

        auto* entry = document.createNewChildElement (valueTag);
        entry->setAttribute (nameAttribute, key);

        if (element != nullptr)
            entry->addChildElement (element.release());
        else
            entry->setAttribute (valueAttribute, value);
    }

    return document.toString().toStdString();
}

//==============================================================================
StandaloneSettings::StandaloneSettings (const juce::File& f, int milliseconds)
    : juce::PropertySet (false), file (f), millisecondsBeforeSaving (milliseconds)
{
    read();
}

StandaloneSettings::~StandaloneSettings()
{
    stopTimer();
    saveIfNeeded();
}

void StandaloneSettings::read()
{
    const auto name = file.getFileName().toStdString();
    const Descriptor folder (::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto folderError = folder.fd < 0 ? errno : EINVAL;

    if (folder.fd < 0 && folderError == ENOENT)
        return;

    if (folder.fd < 0 || file == juce::File() || name.empty())
    {
        result = Outcome::unreadable;
        writable = false;
        reportLine = "the settings file " + quoted (file) + " cannot be read (" + describe (folderError)
                   + "): starting with the default settings, and it is left as it is and not saved";
        return;
    }

    // One open, one read, relative to the folder opened: a link is never followed, a FIFO or a
    // device never waited on, and the bytes checked are the bytes whose values are kept.
    const Descriptor settings (::openat (folder.fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));

    if (settings.fd < 0)
    {
        const auto error = errno;

        if (error == ENOENT)
            return;

        if (error == EACCES || error == EPERM)
        {
            result = Outcome::unreadable;
            writable = false;
            reportLine = "the settings file " + quoted (file) + " cannot be read (" + describe (error)
                       + "): starting with the default settings, and it is left as it is and not saved";
            return;
        }

        return moveAside (folder.fd, error == ELOOP ? std::string ("it is a symbolic link") : std::string (std::strerror (error)));
    }

    std::string problem;
    const auto content = OutsideXml::readSmallOpenFile (settings.fd, maxFileBytes, &problem);

    if (! content.has_value())
        return moveAside (folder.fd, problem);

    if (content->isEmpty())
        return moveAside (folder.fd, "it is empty");

    const auto values = readText (content->getData(), content->getSize(), &problem);

    if (! values.has_value())
        return moveAside (folder.fd, problem);

    getAllProperties().addArray (*values);
    result = Outcome::read;
}

void StandaloneSettings::moveAside (int folder, const std::string& why)
{
    result = Outcome::refused;
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    const auto start = "the settings file " + quoted (file) + " was not read (" + juce::String (why)
                     + "): starting with the default settings";
    const auto from = file.getFileName(), to = aside.getFileName();

    // In the folder opened, and never over an earlier file kept aside: where that name is taken, this
    // one stays where it is.
    if (::renameat2 (folder, from.toRawUTF8(), folder, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
    {
        reportLine = start + "; the file is kept as " + quoted (aside);
        return;
    }

    const auto error = errno;
    writable = false;
    reportLine = start + "; it could not be kept aside as " + quoted (aside) + " (" + describe (error)
               + "), so it is left as it is and the settings are not saved";
}

//==============================================================================
bool StandaloneSettings::save()
{
    const juce::ScopedLock scopedLock (getLock());
    stopTimer();

    if (! writable || file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    const auto text = writeText (getAllProperties());

    // What is saved is read again by the same check; a text that would not pass never replaces the file.
    if (! readText (text.data(), text.size()).has_value())
        return false;

    const Descriptor folder (::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (folder.fd < 0)
        return false;

    const auto name = file.getFileName().toStdString();

    if (! FileReplacement::replace (folder.fd, name, text.data(), text.size(), "." + name + "-save"))
        return false;

    needsWriting = false;
    return true;
}

bool StandaloneSettings::saveIfNeeded()
{
    const juce::ScopedLock scopedLock (getLock());
    return ! needsWriting || save();
}

void StandaloneSettings::propertyChanged()
{
    needsWriting = true;

    if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void StandaloneSettings::timerCallback()
{
    saveIfNeeded();
}
