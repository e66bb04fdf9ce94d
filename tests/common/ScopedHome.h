/*
 * Points HOME at another folder for the lifetime of the object, then puts back the earlier value,
 * or removes HOME if it had none.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vorn2::test
{
/** Points HOME at `folder` for as long as it lives. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& folder)
    {
        if (const char* home = std::getenv ("HOME"))
            previous = home;

        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        // With no earlier HOME, the variable is removed rather than set to an empty string.
        if (previous)
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    std::optional<std::string> previous;
};
} // namespace vorn2::test
