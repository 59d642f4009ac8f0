#include "path_text.hpp"

#include "utf8.hpp"

namespace vantor {

orvela_helper::Result<std::string> path_text(const std::filesystem::path& path) {
  const std::string& native = path.native();
  if (is_valid_utf8(native)) return native;
  return orvela_helper::ErrorReport::message("Path is not valid UTF-8 text: " + lossy_utf8(native));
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
