#pragma once

#include <filesystem>
#include <string>

#include "helper/result.hpp"

namespace vantor {

// The path as UTF-8 text, with forward slashes on Windows too. Fails with "Path is not valid UTF-8
// text: <path, ill-formed bytes as U+FFFD>" for a name that cannot be written into messages, the
// description or a command line.
vantor::helper::Result<std::string> path_text(const std::filesystem::path& path);

// The last component of `entry` as UTF-8 text. Fails like path_text, naming the whole path.
vantor::helper::Result<std::string> name_text(const std::filesystem::path& entry);

// A key equal for two paths exactly when their components are equal one by one, ignoring
// repeated separators, a trailing separator and "." components ("a/./b/" and "a//b" match
// "a/b"); letter case and ".." are kept.
std::string path_key(const std::filesystem::path& path);

// The file name of `path` as text to match (e.g. its extension): the bytes as they are on POSIX,
// on Windows the UTF-16 name as UTF-8 (an unpaired surrogate as U+FFFD).
#if defined(_WIN32)
std::string match_text(const std::filesystem::path& path);
#else
inline const std::string& match_text(const std::filesystem::path& path) { return path.native(); }
#endif

// path_key(a) == path_key(b).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vantor
