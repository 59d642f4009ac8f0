#pragma once

#include <filesystem>

namespace vantor::helper {

// True when `path` is `root` or lies below it, compared component by component. Both must be
// resolved already (weakly_canonical), so that ".." and links cannot fool the comparison; a
// trailing separator of `root` is ignored. Never fails.
inline bool lies_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace vantor::helper
