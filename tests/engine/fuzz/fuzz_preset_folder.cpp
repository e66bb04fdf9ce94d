// libFuzzer entry for the preset store's side of the file system. Each input lays out a preset folder
// (files, folders and links whose names are any bytes, with small contents) and then drives the store
// through it as the preset bar does: list, load by name, step, pick a listed entry, save and delete.
// Around the folder lie bait files and folders that links and odd names may reach: nothing outside the
// folder may be read (their access times stay as set, and no parameter ever takes the bait's value),
// written, made or removed; a step lands on the entry whose name becomes current, and what a save
// accepts is listed afterwards.
#include "FuzzSupport.h"
#include "../../common/RawFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
using namespace vorn2;

constexpr float baitDepth = 0.0625f;
constexpr float insideDepths[] = { 0.125f, 0.25f, 0.375f, 0.5f };

std::string presetText (float depth)
{
    return "<Vorn2><PARAM id=\"FlushDepth\" value=\"" + std::to_string (depth) + "\"/></Vorn2>";
}

/** The folders and files outside the preset folder, as they must stay. */
class Surroundings
{
public:
    explicit Surroundings (const juce::File& presetFolder)
    {
        const auto presets = presetFolder.getParentDirectory().getFullPathName().toStdString();
        const auto home = presetFolder.getParentDirectory().getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName().toStdString();
        const auto bait = presetText (baitDepth);

        // Beside the folder, above it, and far from it; and one folder whose name starts like it.
        for (const auto& [base, relative] : { std::pair { presets, "xy.preset" }, std::pair { presets, "default.preset" },
                                              std::pair { presets, "Vorn2x/A.preset" }, std::pair { home, "bait/Same.preset" },
                                              std::pair { home, "bait/sub/x.preset" }, std::pair { home, "Same.preset" } })
            if (! test::raw::writeFile (base, relative, bait))
                fuzz::fail ("cannot lay out the bait");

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

    }

    void check() const
    {
        for (const auto& item : watched)
        {
            const auto now = statOf (item.path);

            if (now.st_ino != item.seen.st_ino || now.st_mode != item.seen.st_mode || now.st_size != item.seen.st_size
                || now.st_mtim.tv_sec != item.seen.st_mtim.tv_sec || now.st_mtim.tv_nsec != item.seen.st_mtim.tv_nsec)
                fuzz::fail (("something outside the preset folder was written, made or removed: " + item.path).c_str());

            if (item.checkReads && (now.st_atim.tv_sec != item.seen.st_atim.tv_sec || now.st_atim.tv_nsec != item.seen.st_atim.tv_nsec))
                fuzz::fail (("something outside the preset folder was read: " + item.path).c_str());
        }
    }

private:
    struct Watched
    {
        std::string path;
        struct stat seen;
        bool checkReads;
    };

    static struct stat statOf (const std::string& path)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0)
            info.st_ino = 0;
        return info;
    }

    std::vector<Watched> watched;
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

        if (std::abs (processor.getValueTreeState().getRawParameterValue ("FlushDepth")->load() - baitDepth) < 1.0e-6f)
            fuzz::fail ("a preset outside the folder was loaded");

        surroundings.check();
    }

    emptyTheFolder();
    return 0;
}
