/*
 * Prints the given text as an internal error to stderr, flushes it, then aborts the process.
 */
#include "helper/unreachable.hpp"

#include <cstdio>
#include <cstdlib>

namespace vantor::helper {

void unreachable(std::string_view what) {
  std::fprintf(stderr, "internal error: entered unreachable code: %.*s\n",
               static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vantor::helper
