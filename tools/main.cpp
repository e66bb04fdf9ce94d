// vorn2: renders, describes and shows the Vorn2 plug-in from the command line.
#include "CommandLine.h"
#include "RenderCommand.h"
#include "ShowCommand.h"

#include <juce_events/juce_events.h>

#include "Describe.h"
#include "ModuleCommands.h"

#include <csignal>
#include <iostream>

namespace
{
const char* const usage =
    "usage: vorn2 <command> [options]\n"
    "commands:\n"
    "  render     render audio through the plug-in (vorn2 render --help)\n"
    "  describe   load a module and print what it registers\n"
    "  show       open the plug-in's window while it runs (vorn2 show --help)\n";

int dispatch (const std::vector<std::string>& args)
{
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usage;
        return args.empty() ? 2 : 0;
    }

    const auto command = args[0];
    const std::vector<std::string> rest (args.begin() + 1, args.end());
    const auto wantsHelp = ! rest.empty() && (rest[0] == "--help" || rest[0] == "-h");

    if (command == "render")
    {
        if (wantsHelp)
        {
            std::cout << vorn2::cli::renderUsage;
            return 0;
        }
        return vorn2::cli::runRender (rest, std::cout, std::cerr);
    }

    if (command == "show")
    {
        if (wantsHelp)
        {
            std::cout << vorn2::cli::showUsage;
            return 0;
        }
        return vorn2::cli::runShow (rest, std::cout, std::cerr);
    }

    if (command == "describe")
    {
        if (wantsHelp)
        {
            std::cout << "usage: vorn2 describe [MODULE]\n"
                         "Loads an AAX module through its exports as a host does, prints what it registers, and\n"
                         "checks the registration against Vorn2's external interfaces.\n"
                         "Without MODULE: " VORN2_MODULE_PATH "\n";
            return 0;
        }
        if (rest.size() > 1)
            throw vorn2::cli::UsageError ("describe takes at most one module path");

        const auto path = rest.empty() ? std::string (VORN2_MODULE_PATH) : rest[0];

        if (const auto result = runDescribe (path, std::cout, std::cerr); result != 0)
            return result;

        std::cout << "\nchecks against Vorn2's external interfaces:\n";
        if (const auto mismatches = vorn2::testhost::checkModuleAgainstExternalInterfaces (path, std::cout, std::cerr); mismatches != 0)
        {
            std::cerr << "vorn2: " << mismatches << " check(s) failed" << std::endl;
            return 1;
        }
        return 0;
    }

    throw vorn2::cli::UsageError ("unknown command '" + command + "' (try vorn2 --help)");
}
} // namespace

int main (int argc, char** argv)
{
    // An output FIFO whose reader goes away is a failed write (exit 1), not a silent death.
    std::signal (SIGPIPE, SIG_IGN);

    const std::vector<std::string> args (argv + 1, argv + argc);
    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        return dispatch (args);
    }
    catch (const vorn2::cli::UsageError& e)
    {
        std::cerr << "vorn2: " << e.what() << std::endl;
        return 2;
    }
    catch (const vorn2::cli::RunError& e)
    {
        std::cerr << "vorn2: " << e.what() << std::endl;
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "vorn2: unexpected failure: " << e.what() << std::endl;
        return 1;
    }
}
