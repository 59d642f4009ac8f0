#pragma once

#include <span>
#include <string_view>

namespace vantor::preview {

// One file of the browser preview page: its path inside the page's folder ('/'-separated,
// relative, no "." or ".." parts) and its bytes.
struct PageFile {
  std::string_view path;
  std::string_view bytes;
};

// The page's files, built into the program: index.html first, then its script and style and
// the three.js modules it imports. Empty when this vantor was built without the page.
std::span<const PageFile> page_files();

}  // namespace vantor::preview
