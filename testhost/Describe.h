// The describe command: loads a module, drives start-up, registration, the unload query and shut-down,
// and prints what the module did.
#pragma once

#include <ostream>
#include <string>

namespace vorn2::testhost
{
    struct HostConfig;
    class HostSession;
    class LoadedModule;

    /** Drives one describe run on an already loaded module against a session; prints to out, one error
        line to err. Answers 0 on success. */
    int describeModule (LoadedModule& module, HostSession& session, std::ostream& out, std::ostream& err);
}

/** Loads the module at modulePath and describes it against a host that offers everything. Prints the SDK
    version, start-up, the registered description, the unload count, shut-down and whether any host
    reference is outstanding. Answers 0 on success, non-zero after one clear error line on err. */
int runDescribe (const std::string& modulePath, std::ostream& out, std::ostream& err);
