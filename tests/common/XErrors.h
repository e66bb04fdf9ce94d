// Every X protocol error a test program meets is recorded and printed, and the test running when one
// of our own requests fails is failed.
//
// One error is passed over (still printed): BadWindow from QueryTree about a window that another
// client made. The framework's focus handling asks the X server for the window that has the focus and
// then walks up from it with QueryTree; when that window belongs to another program on the same
// server (test programs share one) and is gone in between, the query fails and the framework takes
// the failure as "not ours". Any other error, and BadWindow about a window this connection made,
// comes from a request of our own that was wrong.
#pragma once

#include <string>

namespace vorn2::test::xerrors
{
/** Installs the recording handler as the process's X error handler (the main of every test program
    does this first). A handler installed later may hand on to it what it does not keep (the test
    host's does). */
void install();

/** How many errors from our own requests were recorded so far. */
int ownErrors();

/** The errors from our own requests, one a line. */
std::string ownErrorText();
} // namespace vorn2::test::xerrors
