#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "helper/result.hpp"

namespace vantor::helper::file {

// Copy of `name` in which every character other than A-Z, a-z, 0-9 and + - . @ [ ] _ is
// replaced by one '_' (a multi-byte UTF-8 character counts as one character).
std::string sanitize_file_name(std::string_view name);

// A path `<base>[/<sanitised subfolder>]/<stem>.<extension>` that did not exist when the call
// returned and that no other call of this process has handed out. The stem is the sanitised
// name, then name_1, name_2, ... per (folder, stem), shared across extensions. Creates the
// target folder. Fails with the I/O error (naming the folder it could not create),
// HelperError::ThreadFailed or HelperError::NoValidFilenameFound (one million taken candidates;
// remembered per key).
Result<std::filesystem::path> unique_file_path(const std::filesystem::path& base,
                                               const std::optional<std::string>& subfolder,
                                               std::string_view name, std::string_view extension);

// Forgets the counters of `folder` and its sub-folders, so that names handed out there before
// are handed out again once their files are gone (a conversion that was rolled back and is
// written anew). Call only while nobody asks for names in that folder.
void forget_file_paths(const std::filesystem::path& folder);

}  // namespace vantor::helper::file
