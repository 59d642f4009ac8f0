#include <exception>
#include <iostream>

#include "command_line.hpp"
#include "helper/quote.hpp"
#include "run.hpp"

namespace {

// The one line that ends a failed run.
int fail(std::string_view message) {
  std::cout.flush();
  std::cerr << "Error: " << vantor::helper::quote_text(message) << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const vantor::CommandLine command_line =
        vantor::parse_command_line(argc, argv, std::cout, std::cerr);
    if (!command_line.args) return command_line.exit_status;
    const vantor::helper::Result<void> result =
        vantor::run_conversion(*command_line.args, std::cout);
    if (!result) return fail(result.error().display());
    return 0;
  } catch (const std::exception& e) {
    // Only resource exhaustion gets here (e.g. std::bad_alloc): still one clean error line.
    return fail(e.what());
  }
}
