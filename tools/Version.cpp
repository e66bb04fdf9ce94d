#include "Version.h"

#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <cstring>

namespace vorn2::cli
{
namespace
{
/** The version of the libsndfile the command runs with ("1.2.0"), without the library's name. */
std::string sndfileVersion()
{
    std::string text = sf_version_string();
    const char prefix[] = "libsndfile-";
    if (text.rfind (prefix, 0) == 0)
        text.erase (0, std::strlen (prefix));
    return text;
}
} // namespace

std::vector<std::pair<std::string, std::string>> libraryVersions()
{
    // Each library the command is linked with says its own version here, the one place --version reads.
    return {
        { "JUCE", std::to_string (JUCE_MAJOR_VERSION) + "." + std::to_string (JUCE_MINOR_VERSION) + "." + std::to_string (JUCE_BUILDNUMBER) },
        { "libsndfile", sndfileVersion() },
    };
}

std::string versionText()
{
    const std::string buildType = VORN2_BUILD_TYPE;

    std::string text = "vorn2 " VORN2_VERSION "\n"
                       "renders, describes and shows the Vorn2 plug-in by Morvenlabs\n"
                       "build: " + (buildType.empty() ? std::string ("no build type") : buildType) + "\n";
    for (const auto& [name, version] : libraryVersions())
        text += name + " " + version + "\n";
    return text;
}
} // namespace vorn2::cli
