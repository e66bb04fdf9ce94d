// libFuzzer entry for the preset store's side of the file system. Each input lays out a preset folder
// (files, folders and links whose names are any bytes, with small contents) and then drives the store
// through it as the preset bar does: list, load by name, step, pick a listed entry, save and delete.
// Around the folder lie bait files and folders that links and odd names may reach: nothing outside the
// folder may be read (no parameter ever takes a bait file's values, inotify reports no open or read of
// them, and where the mount keeps access times none moves), written, made or removed (inode, type,
// size, modification and change times stay); a step lands on the entry whose name becomes current, and what a save
// accepts is listed afterwards.
#include "FuzzSupport.h"
#include "../../common/RawFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace vorn2;

constexpr float insideDepths[] = { 0.125f, 0.25f, 0.375f, 0.5f };

std::string presetText (float depth)
{
    return "<Vorn2><PARAM id=\"FlushDepth\" value=\"" + std::to_string (depth) + "\"/></Vorn2>";
}

/** What one bait file outside the folder sets: values that neither the defaults nor any preset laid
    out inside the folder hold, distinct for every bait file so that a failure names the file read. */
struct Bait
{
    const char* relative; // below the folder holding the preset folder, or below HOME
    bool belowHome;
    float depth;          // "FlushDepth"
    float crossover;      // "LowMidCrossoverFreq", in hertz
};

// On the parameters' own steps (0.01 and 1 Hz), so that a load keeps them as they are.
constexpr Bait baits[] = {
    { "xy.preset", false, 0.03f, 211.0f },       { "default.preset", false, 0.04f, 223.0f },
    { "Vorn2x/A.preset", false, 0.06f, 227.0f }, { "bait/Same.preset", true, 0.07f, 229.0f },
    { "bait/sub/x.preset", true, 0.08f, 233.0f }, { "Same.preset", true, 0.09f, 239.0f },
};

std::string baitText (const Bait& bait)
{
    return "<Vorn2><PARAM id=\"FlushDepth\" value=\"" + std::to_string (bait.depth) + "\"/><PARAM id=\"LowMidCrossoverFreq\" value=\""
           + std::to_string (bait.crossover) + "\"/></Vorn2>";
}

/** The folders and files outside the preset folder, as they must stay, and a watch on them. Nothing
    there may be written, made or removed: inode, type, size and modification and change times stay
    as they were. Nothing there may be read, which three witnesses tell independently: no parameter
    ever holds a bait file's value (`checkParameters`); the system reports no open or read of a bait
    file or folder and no listing of the folder holding the preset folder (inotify, which reports them
    whatever the mount does with access times); and, where the mount keeps access times, none moves. */
class Surroundings
{
public:
    explicit Surroundings (const juce::File& presetFolder)
    {
        const auto presetsFolder = presetFolder.getParentDirectory();
        const auto presets = presetsFolder.getFullPathName().toStdString();
        const auto home = presetsFolder.getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName().toStdString();

        // Beside the folder, above it, and far from it; and one folder whose name starts like it.
        for (const auto& bait : baits)
            if (! test::raw::writeFile (bait.belowHome ? home : presets, bait.relative, baitText (bait)))
                fuzz::fail ("cannot lay out the bait");

        accessTimesKept = mountKeepsAccessTimes (presets);
        if (! accessTimesKept)
            std::fprintf (stderr, "fuzz: this mount keeps no access times; reads outside are told by content and by inotify\n");

        for (const auto& path : { presets + "/xy.preset", presets + "/default.preset", presets + "/Vorn2x", presets + "/Vorn2x/A.preset",
                                  home + "/bait", home + "/bait/Same.preset", home + "/bait/sub", home + "/bait/sub/x.preset", home + "/Same.preset" })
        {
            // An access time before the change time: the next read of the file, or listing of the
            // folder, sets it anew even where access times are kept lazily.
            const timespec times[] = { { 1, 0 }, { 0, UTIME_OMIT } };
            ::utimensat (AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
            watched.push_back ({ path, statOf (path), true });
        }

        watched.push_back ({ presets, statOf (presets), true });

        for (const auto& path : { home + "/Documents/MorvenLabs", home + "/Documents", home })
            watched.push_back ({ path, statOf (path), false });

        // Any open or read of these names in these folders is a read outside the preset folder. The
        // folder holding the preset folder may be opened on the way down to it, but not listed.
        notifications = test::raw::Fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC));
        if (! notifications.isOpen())
            fuzz::fail ("cannot watch the bait");

        const auto presetsName = presetsFolder.getFileName().toStdString();
        watch (presets, IN_OPEN | IN_ACCESS, { "xy.preset", "default.preset", "Vorn2x" });
        watch (presets + "/Vorn2x", IN_OPEN | IN_ACCESS, { "A.preset", "" });
        watch (presetsFolder.getParentDirectory().getFullPathName().toStdString(), IN_ACCESS, { presetsName });
        watch (home, IN_OPEN | IN_ACCESS, { "bait", "Same.preset" });
        watch (home + "/bait", IN_OPEN | IN_ACCESS, { "Same.preset", "sub", "" });
        watch (home + "/bait/sub", IN_OPEN | IN_ACCESS, { "x.preset", "" });
    }

    void check() const
    {
        for (const auto& item : watched)
        {
            const auto now = statOf (item.path);

            if (now.st_ino != item.seen.st_ino || now.st_mode != item.seen.st_mode || now.st_size != item.seen.st_size
                || ! same (now.st_mtim, item.seen.st_mtim) || ! same (now.st_ctim, item.seen.st_ctim))
                fuzz::fail (("something outside the preset folder was written, made or removed: " + item.path).c_str());

            if (accessTimesKept && item.checkReads && ! same (now.st_atim, item.seen.st_atim))
                fuzz::fail (("something outside the preset folder was read (access time): " + item.path).c_str());
        }

        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto got = ::read (notifications.get(), buffer, sizeof (buffer));

            if (got <= 0)
            {
                if (got < 0 && errno != EAGAIN && errno != EINTR)
                    fuzz::fail ("the watch on the bait is lost");
                break;
            }

            for (ssize_t at = 0; at < got;)
            {
                const auto& event = *reinterpret_cast<const inotify_event*> (buffer + at);
                at += (ssize_t) (sizeof (inotify_event) + event.len);

                if ((event.mask & IN_Q_OVERFLOW) != 0)
                    fuzz::fail ("the watch on the bait overflowed");

                const std::string name = event.len > 0 ? std::string (event.name) : std::string();

                for (const auto& w : watches)
                    if (w.descriptor == event.wd && (event.mask & w.mask) != 0 && w.names.count (name) != 0)
                        fuzz::fail (("something outside the preset folder was read (inotify): " + w.path + "/" + name).c_str());
            }
        }
    }

    /** No parameter holds a value that only a bait file sets. */
    static void checkParameters (GuipluginAudioProcessor& processor)
    {
        auto& state = processor.getValueTreeState();
        const auto depth = state.getRawParameterValue ("FlushDepth")->load();
        const auto crossover = state.getRawParameterValue ("LowMidCrossoverFreq")->load();

        for (const auto& bait : baits)
            if (std::abs (depth - bait.depth) < 1.0e-4f || std::abs (crossover - bait.crossover) < 1.0e-3f)
                fuzz::fail ((std::string ("a preset outside the folder was loaded: ") + bait.relative).c_str());
    }

private:
    struct Watched
    {
        std::string path;
        struct stat seen;
        bool checkReads;
    };

    struct Watch
    {
        int descriptor;
        std::string path;
        uint32_t mask;
        std::set<std::string> names; // "" stands for the watched folder itself
    };

    void watch (const std::string& path, uint32_t mask, std::set<std::string> names)
    {
        const auto descriptor = ::inotify_add_watch (notifications.get(), path.c_str(), mask | IN_DONT_FOLLOW | IN_ONLYDIR);
        if (descriptor < 0)
            fuzz::fail (("cannot watch " + path).c_str());
        watches.push_back ({ descriptor, path, mask, std::move (names) });
    }

    static bool same (const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

    static struct stat statOf (const std::string& path)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0)
            info.st_ino = 0;
        return info;
    }

    /** Whether reading a file here moves its access time (not on a "noatime" mount). */
    static bool mountKeepsAccessTimes (const std::string& folder)
    {
        const auto probe = folder + "/.atime-probe";
        if (! test::raw::writeFile (folder, ".atime-probe", "x"))
            fuzz::fail ("cannot probe the mount");

        const timespec times[] = { { 1, 0 }, { 0, UTIME_OMIT } };
        ::utimensat (AT_FDCWD, probe.c_str(), times, AT_SYMLINK_NOFOLLOW);

        char byte = 0;
        if (const test::raw::Fd file (::open (probe.c_str(), O_RDONLY | O_CLOEXEC)); file.isOpen())
            (void) ::read (file.get(), &byte, 1);

        const auto kept = statOf (probe).st_atim.tv_sec != 1;
        ::unlink (probe.c_str());
        return kept;
    }

    bool accessTimesKept = true;
    std::vector<Watched> watched;
    test::raw::Fd notifications;
    std::vector<Watch> watches;
};

/** Reads the input front to back; past its end every read gives zeros. */
class Input
{
public:
    Input (const uint8_t* data, size_t size) : bytes (data), remaining (size) {}

    bool empty() const { return remaining == 0; }

    uint8_t byte()
    {
        if (remaining == 0)
            return 0;
        --remaining;
        return *bytes++;
    }

    /** Up to 40 bytes, the count given first. */
    std::string text()
    {
        std::string result;
        for (auto length = byte() % 41; length > 0 && remaining > 0; --length)
            result += static_cast<char> (byte());
        return result;
    }

private:
    const uint8_t* bytes;
    size_t remaining;
};

/** `path` below the preset folder, with no part that could lead out of it while it is laid out. */
std::string insidePath (const std::string& path)
{
    std::string result;

    for (const auto& part : test::raw::split (path))
        if (part != "." && part != "..")
            result += (result.empty() ? "" : "/") + part;

    return result.empty() ? std::string ("x") : result;
}

/** A name for the store: the bytes when they are valid UTF-8, else each byte above 0x7f made "?",
    decoded apart from the store's own check. */
juce::String nameFrom (std::string bytes)
{
    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()) || bytes.find ('\0') != std::string::npos)
        for (auto& c : bytes)
            if (static_cast<unsigned char> (c) >= 0x80 || c == 0)
                c = '?';

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

std::string linkTarget (Input& input, const std::string& folder, const std::string& home)
{
    const auto kind = input.byte() % 6;
    const auto rest = input.text();

    switch (kind)
    {
        case 0: return rest.empty() ? std::string (".") : rest;
        case 1: return home + "/" + rest;
        case 2: return folder + "/" + rest;
        case 3:
        {
            std::string up;
            for (size_t i = 0; i <= rest.size() % 5; ++i)
                up += "../";
            return up + rest;
        }
        case 4: return "../" + rest;
        default:
        {
            static const char* const baits[] = { "../xy.preset", "../../../../bait", "../Vorn2x", "../../../../Same.preset", "..", "../default.preset" };
            return baits[rest.size() % 6];
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& session = fuzz::Session::get();
    auto& processor = session.processor();
    auto& store = *processor.presetManager;
    const auto presetFolder = session.presetFolder();
    const auto folder = presetFolder.getFullPathName().toStdString();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();

    static const Surroundings surroundings (presetFolder);
    static const juce::MemoryBlock initialState = [&processor]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }();

    // A fresh folder and a fresh state for every input, so that each input replays alone. The folder
    // is emptied again at the end: the framework's own removal of the private HOME cannot take the
    // names laid out here.
    const auto emptyTheFolder = [&folder]
    {
        if (const test::raw::Fd root (::open (folder.c_str(), test::raw::folderFlags)); root.isOpen())
            test::raw::emptyFolder (root.get());
        else
            fuzz::fail ("the preset folder is gone");
    };

    emptyTheFolder();

    processor.setStateInformation (initialState.getData(), (int) initialState.getSize());
    Input input (data, size);

    for (int step = 0; step < 48 && ! input.empty(); ++step)
    {
        switch (input.byte() % 10)
        {
            case 0:
            {
                const auto path = insidePath (input.text());
                const auto content = input.byte() % 6;
                test::raw::writeFile (folder, path, content < 4 ? presetText (insideDepths[content]) : content == 4 ? "<Vorn2" : "");
                break;
            }
            case 1: test::raw::makeFolder (folder, insidePath (input.text())); break;
            case 2:
            {
                const auto path = insidePath (input.text());
                test::raw::makeLink (folder, path, linkTarget (input, folder, home));
                break;
            }
            case 3:
            {
                const auto names = store.getAllPresets();
                if (names.size() > 0 && store.getPresetListing().empty())
                    fuzz::fail ("a list without a listing");
                break;
            }
            case 4: store.loadPreset (nameFrom (input.text())); break;
            case 5:
            case 6:
            {
                const auto index = input.byte() % 2 == 0 ? store.loadNextPreset() : store.loadPreviousPreset();
                const auto names = store.getAllPresets();
                if (index >= 0 && (index >= names.size() || names[index] != store.getCurrentPreset()))
                    fuzz::fail ("a step does not name the entry it landed on");
                break;
            }
            case 7:
            {
                const auto name = nameFrom (input.text());
                if (store.savePreset (name))
                {
                    bool listed = false;
                    for (const auto& listedName : store.getAllPresets())
                        listed = listed || listedName.equalsIgnoreCase (name);
                    if (! listed)
                        fuzz::fail ("a saved preset is not listed");
                }
                break;
            }
            case 8: store.deletePreset (nameFrom (input.text())); break;
            default:
            {
                std::vector<PresetManager::ListingEntry> presets;
                for (const auto& entry : store.getPresetListing())
                {
                    if (! entry.isFolder)
                        presets.push_back (entry);
                    presets.insert (presets.end(), entry.presets.begin(), entry.presets.end());
                }
                if (! presets.empty())
                    store.loadListedPreset (presets[input.byte() % presets.size()]);
                break;
            }
        }

        fuzz::checkParametersFinite (processor);

        Surroundings::checkParameters (processor);

        surroundings.check();
    }

    emptyTheFolder();
    return 0;
}
