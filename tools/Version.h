#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorn2::cli
{
/** The libraries this build of the command runs on, as (name, version), in the order `--version`
    lists them. */
std::vector<std::pair<std::string, std::string>> libraryVersions();

/** What `vorn2 --version` prints: the command's name and version, the product it drives, how it was
    built, and the libraries it runs on, one per line. */
std::string versionText();
} // namespace vorn2::cli
