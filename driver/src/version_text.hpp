#pragma once

#include <string_view>

namespace vantor {

// "vantor <version>", followed by " (<short commit>)" when built from a git checkout. Defined in
// a source generated at build time (cmake/Version.cmake) that only the vantor program links, so
// a new commit re-links the program and nothing else.
std::string_view version_text();

}  // namespace vantor
