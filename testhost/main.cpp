// vorn2-testhost: drives a module through the host side of the component framework.
#include "Describe.h"

#include <cstring>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "describe") == 0)
    {
#ifdef VORN2_DEFAULT_MODULE_PATH
        // With a built-in default module path the module argument is optional; without one,
        // leaving it out is a usage error with exit code 2.
        const char* modulePath = argc >= 3 ? argv[2] : VORN2_DEFAULT_MODULE_PATH;
#else
        if (argc < 3)
        {
            std::cerr << "error: no module given\n";
            return 2;
        }
        const char* modulePath = argv[2];
#endif
        return runDescribe (modulePath, std::cout, std::cerr);
    }

    // Any other command, or none, prints the usage and exits with 2.
    std::cerr << "usage: vorn2-testhost describe [MODULE]\n";
    return 2;
}
