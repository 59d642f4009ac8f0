#pragma once

#include <filesystem>
#include <optional>

namespace vantor::platform {

// The user's home folder: $HOME (else the password database's entry) on POSIX, %USERPROFILE%
// on Windows; nullopt when neither tells. The folder need not exist.
std::optional<std::filesystem::path> home_folder();

}  // namespace vantor::platform
