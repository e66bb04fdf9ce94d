// vorn2-lv2host: our lilv host from the command line, for the checks that drive other hosts.
//
//   vorn2-lv2host save-state BUNDLE URI FOLDER [ID=VALUE ...]
//
// Instantiates the plug-in URI of the bundle folder, sends each parameter (in its own units) as
// patch:Set, runs one block, and saves the state as an LV2 state folder (FOLDER/state.ttl and
// manifest.ttl), which hosts such as jalv load (jalv -l FOLDER).
#include "LV2Host.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 5 || std::strcmp (argv[1], "save-state") != 0)
    {
        std::cerr << "usage: vorn2-lv2host save-state BUNDLE URI FOLDER [ID=VALUE ...]\n";
        return 2;
    }

    vorn2::lv2host::World world (argv[2], argv[3]);
    if (! world.ok())
    {
        std::cerr << "vorn2-lv2host: no plug-in " << argv[3] << " in " << argv[2] << "\n";
        return 1;
    }

    vorn2::lv2host::Instance instance (world, 48000.0, 64);
    if (! instance.ok())
    {
        std::cerr << "vorn2-lv2host: the plug-in could not be made\n";
        return 1;
    }

    for (int i = 5; i < argc; ++i)
    {
        const std::string setting = argv[i];
        const auto equals = setting.find ('=');
        char* end = nullptr;
        const auto value = equals == std::string::npos ? 0.0f : std::strtof (setting.c_str() + equals + 1, &end);
        if (equals == std::string::npos || end == setting.c_str() + equals + 1 || *end != '\0')
        {
            std::cerr << "vorn2-lv2host: '" << setting << "' is not ID=VALUE\n";
            return 2;
        }
        instance.setParameter (setting.substr (0, equals), value);
    }

    std::vector<std::vector<float>> silence ((size_t) instance.inputs(), std::vector<float> (64, 0.0f));
    instance.processAll (silence, 64);

    if (! instance.saveStateToFolder (argv[4]))
    {
        std::cerr << "vorn2-lv2host: the state could not be saved in " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
