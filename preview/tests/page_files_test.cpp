/*
 * Checks the page built into the program in two ways: that it is complete in itself, and that its
 * bytes equal the files on disk. For the first, the import specifiers are scanned out of each
 * script, resolved to a path inside the page, and looked up in the set of built-in paths.
 * VANTOR_PREVIEW_BUILT decides which tests run; without the page, only the check for an empty list
 * does.
 */
#include "preview/page_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::preview {
namespace {

// The module specifiers of a script's static imports and re-exports: `from '<x>'`.
std::vector<std::string> imported_specifiers(std::string_view script) {
  std::vector<std::string> specifiers;
  // A plain text search, not a parser: "from " also turns up in prose and comments, so a match
  // counts only when a quote follows directly.
  for (std::size_t at = script.find("from "); at != std::string_view::npos;
       at = script.find("from ", at + 5)) {
    const std::size_t open = at + 5;
    if (open >= script.size() || (script[open] != '\'' && script[open] != '"')) continue;
    const std::size_t close = script.find(script[open], open + 1);
    if (close == std::string_view::npos) continue;
    specifiers.emplace_back(script.substr(open + 1, close - open - 1));
  }
  return specifiers;
}

// Where the page's import map and relative paths send a specifier imported by `importer`.
std::string resolve(const std::string& importer, const std::string& specifier) {
  if (specifier == "three") return "three/build/three.module.js";
  if (specifier.starts_with("three/addons/")) {
    // 13 is the length of "three/addons/", so "three/addons/a/B.js" becomes
    // "three/examples/jsm/a/B.js".
    return "three/examples/jsm/" + specifier.substr(13);
  }
  std::vector<std::string> parts;
  // For an importer without a slash, rfind gives npos and npos + 1 wraps to 0, which leaves the
  // folder empty.
  std::string folder = importer.substr(0, importer.rfind('/') + 1);
  // Any other bare specifier gets a prefix that matches no page file, so the lookup fails and the
  // message shows why.
  std::string path = specifier.starts_with("./") || specifier.starts_with("../")
                         ? folder + specifier
                         : "<outside the page>/" + specifier;
  std::size_t start = 0;
  // The last part ends at path.size(), which puts start one past it and ends the loop. From
  // "a/b/C.js", "../d/E.js" gives "a/b/../d/E.js" and resolves to "a/d/E.js".
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return "<outside the page>/" + specifier;
      parts.pop_back();
    } else if (part != "." && !part.empty()) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const std::string& part : parts) resolved += (resolved.empty() ? "" : "/") + part;
  return resolved;
}

TEST(PageFiles, HoldEveryModuleThePageImports) {
  if (!VANTOR_PREVIEW_BUILT) GTEST_SKIP() << "built without the preview page";
  const std::span<const PageFile> files = page_files();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.front().path, "index.html");
  std::set<std::string> paths;
  for (const PageFile& file : files) {
    EXPECT_FALSE(file.path.starts_with('/')) << file.path;
    EXPECT_EQ(file.path.find(".."), std::string_view::npos) << file.path;
    EXPECT_FALSE(file.bytes.empty()) << file.path;
    EXPECT_TRUE(paths.emplace(file.path).second) << "twice: " << file.path;
  }
  const std::string_view html = files.front().bytes;
  // resolve() hard-codes these two import map entries, so its answers hold only while the page has
  // them.
  EXPECT_NE(html.find(R"("three": "./three/build/three.module.js")"), std::string_view::npos);
  EXPECT_NE(html.find(R"("three/addons/": "./three/examples/jsm/")"), std::string_view::npos);
  for (const PageFile& file : files) {
    if (!file.path.ends_with(".js")) continue;
    for (const std::string& specifier : imported_specifiers(file.bytes)) {
      const std::string target = resolve(std::string(file.path), specifier);
      EXPECT_TRUE(paths.contains(target))
          << file.path << " imports " << specifier << ", not in the page (" << target << ")";
    }
  }
}

// The built-in bytes are those of the files they were made from.
TEST(PageFiles, HoldTheirSourcesByteForByte) {
  if (!VANTOR_PREVIEW_BUILT) GTEST_SKIP() << "built without the preview page";
  const std::filesystem::path preview = std::filesystem::path(VANTOR_SOURCE_DIR) / "preview";
  for (const PageFile& file : page_files()) {
    const std::string path(file.path);
    // Package files are compared with the installed copy in node_modules, the others with
    // preview/page.
    const bool package = path.starts_with("three/") || path.starts_with("qrcode-generator/");
    const std::filesystem::path source =
        package ? preview / "node_modules" / path : preview / "page" / path;
    std::ifstream in(source, std::ios::binary);
    ASSERT_TRUE(in) << source;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(bytes == file.bytes) << path << " differs from " << source;
  }
}

TEST(PageFiles, AreEmptyWithoutThePage) {
  if (VANTOR_PREVIEW_BUILT) GTEST_SKIP() << "built with the preview page";
  EXPECT_TRUE(page_files().empty());
}

}  // namespace
}  // namespace vantor::preview
