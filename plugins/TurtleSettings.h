// Where the window keeps its settings while the LV2 client writes the bundle's Turtle files.
#pragma once

namespace vorn2::plugins
{
/** The framework's LV2 client writes the Turtle files at build time by running the plug-in: it makes a
    processor and an editor to describe them. While it does, the editor keeps its settings file in
    ".Vorn2" below the home folder (which the build points into the build tree) instead of the
    machine's all-users file; `false` goes back to the usual places. */
void keepWindowSettingsInHomeFolder (bool inHomeFolder);
}
