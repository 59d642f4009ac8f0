#pragma once

#include <string>
#include <vector>

#include "helper/result.hpp"

namespace vantor::platform {

// Starts `program` (looked up on PATH) with `arguments`, without a shell, with standard input
// from /dev/null and standard output and error drained and discarded, and waits for its end.
// Interrupts from the terminal (SIGINT, SIGQUIT) end the child but not the wait; SIGTERM and
// SIGHUP sent to this process during the wait are passed on to the child, whose end then ends
// the wait as well. Returns its exit status (128 + signal number when a signal ended it). Fails
// with the I/O error when it cannot be started (e.g. no such program).
helper::Result<int> run_discarding_output(const std::string& program,
                                          const std::vector<std::string>& arguments);

}  // namespace vantor::platform
