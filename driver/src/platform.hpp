#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helper/result.hpp"

// Everything that talks to the operating system beyond std::filesystem lives behind this
// header (POSIX; the default route is read the Linux way).

namespace vantor::platform {

// The interface that carries the default route (destination and mask 0, route up) in a
// routing table in the text form of /proc/net/route; with several, the one of lowest metric.
// nullopt when there is none.
std::optional<std::string> default_route_interface(std::string_view route_table);

// This machine's IPv4 address in dotted decimal on the interface of its default route;
// nullopt when there is no default route or that interface has no IPv4 address.
std::optional<std::string> own_ipv4_address();

// Starts `program` (looked up on PATH) with `arguments`, without a shell, with standard input
// from /dev/null and standard output and error drained and discarded, and waits for its end.
// Interrupts from the terminal (SIGINT, SIGQUIT) end the child but not the wait. Returns its
// exit status (128 + signal number when a signal ended it). Fails with the I/O error when it
// cannot be started (e.g. no such program).
vantor::helper::Result<int> run_discarding_output(const std::string& program,
                                                  const std::vector<std::string>& arguments);

// Replaces the file at `target` with `contents`: written to a temporary file in the same
// folder, flushed to disk and renamed over `target`. Fails with the I/O error; the temporary
// file is removed then.
vantor::helper::Result<void> replace_file(const std::filesystem::path& target,
                                          std::string_view contents);

}  // namespace vantor::platform
