/*
 * Turns filesystem paths into text for messages and into keys for comparison. The first kind is
 * strict and fails on ill-formed names, while keys and match text replace what cannot be converted
 * or keep the native bytes, so they cannot fail that way.
 */
#include "path_text.hpp"

#include <algorithm>

#include "helper/native_text.hpp"

namespace vantor {

namespace {

vantor::helper::ErrorReport invalid_text(const std::filesystem::path& path) {
  return vantor::helper::ErrorReport::message("Path is not valid UTF-8 text: " +
                                              helper::native_lossy_utf8(path.native()));
}

}  // namespace

vantor::helper::Result<std::string> path_text(const std::filesystem::path& path) {
  std::optional<std::string> text = helper::native_utf8(path.native());
  if (!text) return invalid_text(path);
#if defined(_WIN32)
  // Forward slashes, as Windows accepts them too: the lines written are those of Linux.
  std::replace(text->begin(), text->end(), '\\', '/');
#endif
  return *std::move(text);
}

vantor::helper::Result<std::string> name_text(const std::filesystem::path& entry) {
  if (std::optional<std::string> name = helper::native_utf8(entry.filename().native())) {
    return *std::move(name);
  }
  return invalid_text(entry);
}

// Built from the path's components, so nothing is looked up on disk. "/a//b/" gives "/", "a", "b"
// and an empty last component, and the key grows as "/", "/a", "/a/b".
std::string path_key(const std::filesystem::path& path) {
  std::string key;
  for (const std::filesystem::path& component : path) {
#if defined(_WIN32)
    std::string part = helper::native_lossy_utf8(component.native());
    if (part == "\\") part = "/";
#else
    const std::string& part = component.native();
#endif
    // A trailing separator shows up as an empty component. The paths "" and "." both end with an
    // empty key.
    if (part.empty() || part == ".") continue;
    // After the root "/" no separator is added, so "/a" stays apart from "a".
    if (!key.empty() && key.back() != '/') key += '/';
    key += part;
  }
  return key;
}

#if defined(_WIN32)
std::string match_text(const std::filesystem::path& path) {
  return helper::native_lossy_utf8(path.native());
}
#endif

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_key(a) == path_key(b);
}

}  // namespace vantor
