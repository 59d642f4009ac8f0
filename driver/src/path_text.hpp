#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "helper/result.hpp"

namespace vantor {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, for messages about such names.
std::string lossy_utf8(std::string_view bytes);

// The path as UTF-8 text. Fails with "Path is not valid UTF-8 text: <lossy form>" for a
// name that cannot be written into messages, the description or a command line.
orvela_helper::Result<std::string> path_text(const std::filesystem::path& path);

// A key equal for two paths exactly when their components are equal one by one, ignoring
// repeated separators, a trailing separator and "." components ("a/./b/" and "a//b" match
// "a/b"); letter case and ".." are kept.
std::string path_key(const std::filesystem::path& path);

// path_key(a) == path_key(b).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vantor
