#include "path_text.hpp"

#include "helper/utf8.hpp"

namespace vantor {

namespace {

vantor::helper::ErrorReport invalid_text(const std::filesystem::path& path) {
  return vantor::helper::ErrorReport::message("Path is not valid UTF-8 text: " +
                                              helper::lossy_utf8(path.native()));
}

}  // namespace

vantor::helper::Result<std::string> path_text(const std::filesystem::path& path) {
  if (helper::is_utf8(path.native())) return path.native();
  return invalid_text(path);
}

vantor::helper::Result<std::string> name_text(const std::filesystem::path& entry) {
  std::string name = entry.filename().native();
  if (helper::is_utf8(name)) return name;
  return invalid_text(entry);
}

std::string path_key(const std::filesystem::path& path) {
  std::string key;
  for (const std::filesystem::path& component : path) {
    const std::string& part = component.native();
    if (part.empty() || part == ".") continue;
    // After the root "/" no separator is added, so "/a" stays apart from "a".
    if (!key.empty() && key.back() != '/') key += '/';
    key += part;
  }
  return key;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_key(a) == path_key(b);
}

}  // namespace vantor
