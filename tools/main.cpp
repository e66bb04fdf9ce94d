// vorn2: renders, describes and shows the Vorn2 plug-in from the command line.
#include "CommandLine.h"
#include "Interrupts.h"
#include "ParameterHelp.h"
#include "RenderCommand.h"
#include "ShowCommand.h"
#include "Version.h"

#include <juce_events/juce_events.h>

#include "Describe.h"
#include "ModuleCommands.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace
{
// Printed both for an explicit help request (exit 0) and when no arguments are given at all (exit
// 2).
const char* const usage =
    "usage: vorn2 <command> [options]\n"
    "commands:\n"
    "  render     render audio through the plug-in (vorn2 render --help)\n"
    "  describe   load a module and print what it registers\n"
    "  show       open the plug-in's window while it runs (vorn2 show --help)\n"
    "vorn2 --version prints the version, the build type and the libraries' versions.\n";

/** The test host's describe speaks as a tool of its own ("error: ..."); vorn2 passes its lines on as its
    own, one "vorn2: describe:" line each. */
void passOnErrors (const std::string& text)
{
    // Only a leading "error: " is stripped and blank lines are dropped: "error: no such file\n\n"
    // becomes the single line "vorn2: describe: no such file".
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
    {
        if (line.rfind ("error: ", 0) == 0)
            line.erase (0, 7);
        if (! line.empty())
            std::cerr << "vorn2: describe: " << line << std::endl;
    }
}

int describe (const std::vector<std::string>& args)
{
    // Every argument starting with '-', a lone "-" included, is rejected here; a "--help" after
    // the module path ends up here too, since dispatch only sees help as the first argument.
    for (const auto& arg : args)
        if (! arg.empty() && arg[0] == '-')
            throw vorn2::cli::UsageError ("describe: unknown option '" + arg + "' (try vorn2 describe --help)");

    if (args.size() > 1)
        throw vorn2::cli::UsageError ("describe takes at most one module path");

    // A bare name would send the dynamic loader along its search path; the user means a file.
    const auto path = args.empty() ? std::string (VORN2_MODULE_PATH) : std::filesystem::absolute (args[0]).string();

    std::ostringstream errors;
    // On success, runDescribe's error text stays in this same stream, so the passOnErrors after
    // the checks prints it along with the checks' own errors.
    if (const auto result = runDescribe (path, std::cout, errors); result != 0)
    {
        passOnErrors (errors.str());
        return result;
    }

    std::cout << "\nchecks against Vorn2's external interfaces:\n";
    const auto mismatches = vorn2::testhost::checkModuleAgainstExternalInterfaces (path, std::cout, errors);
    passOnErrors (errors.str());

    if (mismatches != 0)
    {
        std::cerr << "vorn2: describe: " << mismatches << " check(s) failed" << std::endl;
        return 1;
    }
    return 0;
}

int dispatch (const std::vector<std::string>& args)
{
    // No arguments is treated as a usage error (exit 2), while an explicit help request succeeds.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usage;
        return args.empty() ? 2 : 0;
    }

    if (args[0] == "--version")
    {
        std::cout << vorn2::cli::versionText();
        return 0;
    }

    const auto command = args[0];
    const std::vector<std::string> rest (args.begin() + 1, args.end());
    // Help is recognised only directly after the command; anywhere later it goes to the command's
    // own option parsing.
    const auto wantsHelp = ! rest.empty() && (rest[0] == "--help" || rest[0] == "-h");

    if (command == "render")
    {
        if (wantsHelp)
        {
            std::cout << vorn2::cli::renderUsage << "\n" << vorn2::cli::parameterHelp();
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
                         "MODULE is a file path (a bare name is the file in the current folder).\n"
                         "Without MODULE: " VORN2_MODULE_PATH "\n";
            return 0;
        }
        return describe (rest);
    }

    // main turns this into exit code 2.
    throw vorn2::cli::UsageError ("unknown command '" + command + "' (try vorn2 --help)");
}
} // namespace

int main (int argc, char** argv)
{
    // An output FIFO whose reader goes away is a failed write (exit 1), not a silent death.
    std::signal (SIGPIPE, SIG_IGN);

    // argv[0], the program's own name, is left out, so args[0] is the command.
    const std::vector<std::string> args (argv + 1, argv + argc);
    // Created before dispatch and destroyed only when main returns, after any exception has been
    // reported, so every command runs with the framework's GUI support set up.
    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        // Exit codes: 2 for usage errors, 1 for run errors and anything unexpected, and a
        // signal-derived code for an interrupt.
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
    catch (const vorn2::cli::Interrupted& e)
    {
        std::cerr << "vorn2: " << e.what() << "; the render was stopped and the files it was making removed" << std::endl;
        return vorn2::cli::interrupts::exitCodeFor (e.signal);
    }
    catch (const std::exception& e)
    {
        std::cerr << "vorn2: unexpected failure: " << e.what() << std::endl;
        return 1;
    }
}
