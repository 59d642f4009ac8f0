#pragma once

#include <string>
#include <vector>

#include "helper/result.hpp"

namespace vantor::platform {

// Starts `program` (looked up on PATH) with `arguments`, without a shell, with standard input
// from /dev/null and standard output and error drained and discarded, and waits for its end.
// On Windows: standard streams on NUL, Ctrl-C and Ctrl-Break end the child but not the wait,
// and the child is ended with this process (a job object).
// Interrupts from the terminal (SIGINT, SIGQUIT) end the child but not the wait; SIGTERM and
// SIGHUP sent to this process during the wait are passed on to the child, whose end then ends
// the wait as well. Returns its exit status (128 + signal number when a signal ended it). Fails
// with the I/O error when it cannot be started (e.g. no such program).
helper::Result<int> run_discarding_output(const std::string& program,
                                          const std::vector<std::string>& arguments);

// The program and leading arguments that start Python 3: "python3" on POSIX; on Windows the
// "py -3" launcher when it is on the search path, "python" otherwise.
std::vector<std::string> python_command();

#if defined(_WIN32)
// Appends `argument` to a Windows command line as one argument, quoted so that the C runtime's
// parser (CommandLineToArgvW, the startup code) reads it back unchanged.
void append_command_argument(std::wstring& line, const std::wstring& argument);
#endif

}  // namespace vantor::platform
