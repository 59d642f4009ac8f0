#pragma once

#include <string_view>

namespace vantor::helper {

// Stops the process on a programming error with the fixed text
// "internal error: entered unreachable code: <what>" on standard error.
[[noreturn]] void unreachable(std::string_view what);

}  // namespace vantor::helper
