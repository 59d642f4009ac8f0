#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "args.hpp"

namespace vantor {

// What the command line asks for: a run with these Args, or an immediate exit.
struct CommandLine {
  std::optional<Args> args;  // set when a run should start
  int exit_status = 0;       // when args is empty: 0 after help or version, 2 after an error
};

// Parses argv. Help and version texts go to `out` (exit 0; `version` is the whole text of
// --version); an argument error writes the parser's message and the usage line to `err` (exit 2).
// Never throws.
CommandLine parse_command_line(int argc, const char* const* argv, std::string_view version,
                               std::ostream& out, std::ostream& err);

}  // namespace vantor
