/*
 * Takes the home folder from the wide environment, so a path outside the ANSI code page survives.
 */
#include "platform/home_folder.hpp"

#include <cstdlib>

namespace vantor::platform {

std::optional<std::filesystem::path> home_folder() {
  const wchar_t* home = ::_wgetenv(L"USERPROFILE");
  if (home == nullptr || *home == L'\0') return std::nullopt;
  return home;
}

}  // namespace vantor::platform
