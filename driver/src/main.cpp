#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "helper/quote.hpp"
#include "platform/terminal.hpp"
#include "platform/utf8_arguments.hpp"
#include "run.hpp"
#include "version_text.hpp"

namespace {

// The line that ends a failed run, and the one after it that says where and what next (when
// known).
int fail(std::string_view message, std::string_view hint = {}) {
  std::cout.flush();
  std::cerr << "Error: " << vantor::helper::quote_text(message) << '\n' << hint;
  return 1;
}

// The width for the progress line: only when standard error is a terminal and no log events
// are asked for, which would break into the line.
std::optional<std::size_t> progress_columns() {
  if (std::getenv("VANTOR_LOG") != nullptr) return std::nullopt;
  if (!vantor::platform::is_terminal(STDERR_FILENO)) return std::nullopt;
  return vantor::platform::terminal_columns(STDERR_FILENO).value_or(80);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    vantor::platform::prepare_console();
    vantor::platform::Utf8Arguments arguments(argc, argv);
    const vantor::CommandLine command_line = vantor::parse_command_line(
        arguments.argc(), arguments.argv(), vantor::version_text(), std::cout, std::cerr);
    if (!command_line.args) return command_line.exit_status;
    std::string hint;
    const vantor::helper::Result<vantor::RunSummary> result = vantor::run_conversion(
        *command_line.args, {std::cout, std::cerr, progress_columns(), &hint});
    if (!result) return fail(result.error().display(), hint);
    // As `make -k`: a run that skipped anything did not fully succeed.
    return result->skipped > 0 || result->left_small > 0 ? 1 : 0;
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here (e.g. std::bad_alloc): still one clean error line.
    return fail(e.what());
  }
}
