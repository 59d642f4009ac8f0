#include "previous_endpoint.hpp"

#include <array>
#include <optional>
#include <string>
#include <system_error>

#include "helper/path_within.hpp"
#include "path_text.hpp"

namespace vantor {

namespace fs = std::filesystem;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

// What a run writes into its output folder, the folder of the preview page included.
constexpr std::array<const char*, 3> kEndpointFolders = {"api", "featurefiles", "preview"};

bool is_missing(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// The path without trailing separators: asked for its status, "out/" would name the folder a
// link "out" points to, not the link.
fs::path without_trailing_separator(fs::path path) {
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// The path with links, "." and ".." resolved, as far as it exists.
Result<fs::path> resolved(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (!ec) absolute = fs::weakly_canonical(absolute, ec);
  if (ec) return ErrorReport::io(ec);
  return absolute;
}

// "--clean refused: <path> <why>"; a path that cannot be written as text gives path_text's error.
ErrorReport refusal(const fs::path& path, const std::string& why) {
  Result<std::string> text = path_text(path);
  if (!text) return std::move(text).error();
  return ErrorReport::message("--clean refused: " + *text + ' ' + why);
}

// Why the output folder itself must not be cleaned, or an I/O error; nullopt when it may be.
std::optional<ErrorReport> refuse_folder(const fs::path& input, const fs::path& output,
                                         const fs::path* home) {
  const Result<fs::path> real = resolved(output);
  if (!real) return real.error();
  if (real->relative_path().empty()) return refusal(output, "is the root folder");
  if (home != nullptr) {
    const Result<fs::path> real_home = resolved(*home);
    if (!real_home) return real_home.error();
    if (*real == *real_home) return refusal(output, "is the home folder");
  }
  const Result<fs::path> real_input = resolved(input);
  if (!real_input) return real_input.error();
  if (*real == *real_input) return refusal(output, "is the input folder");
  return std::nullopt;
}

// Why `kept` (the input or the home folder, named `label`) would go with one of the folders to
// remove, or an I/O error; nullopt when it would not. A link among those folders is removed as
// a link, which takes nothing with it.
std::optional<ErrorReport> refuse_content(const fs::path& output, const fs::path& kept,
                                          const char* label) {
  const Result<fs::path> real_kept = resolved(kept);
  if (!real_kept) return real_kept.error();
  for (const char* name : kEndpointFolders) {
    const fs::path folder = output / name;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec && !is_missing(ec)) return ErrorReport::io(ec);
    if (!fs::is_directory(status)) continue;
    const Result<fs::path> real_folder = resolved(folder);
    if (!real_folder) return real_folder.error();
    if (!vantor::helper::lies_within(*real_kept, *real_folder)) continue;
    Result<std::string> kept_text = path_text(kept);
    if (!kept_text) return std::move(kept_text).error();
    Result<std::string> folder_text = path_text(folder);
    if (!folder_text) return std::move(folder_text).error();
    return ErrorReport::message("--clean refused: the " + std::string(label) + ' ' + *kept_text +
                                " lies inside " + *folder_text + ", which it would remove");
  }
  return std::nullopt;
}

}  // namespace

bool holds_endpoint(const fs::path& output) {
  std::error_code ec;
  return fs::is_regular_file(output / "api" / "features", ec) ||
         fs::is_directory(output / "featurefiles", ec);
}

Result<bool> remove_previous_endpoint(const fs::path& input, const fs::path& output,
                                      const fs::path* home) {
  const fs::path folder = without_trailing_separator(output);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (ec && !is_missing(ec)) return ErrorReport::io(ec);
  if (!fs::exists(status)) return false;
  if (fs::is_symlink(status)) return refusal(output, "is a link; give the folder it points to");
  if (!fs::is_directory(status)) return false;
  // Every check comes before the first removal: a refusal leaves everything as it was.
  if (auto refused = refuse_folder(input, output, home)) return *std::move(refused);
  const bool empty = fs::is_empty(folder, ec);
  if (ec) return ErrorReport::io(ec);
  if (empty) return false;
  if (!holds_endpoint(folder)) {
    return refusal(output, "does not look like an endpoint (no api/features or featurefiles/)");
  }
  if (auto refused = refuse_content(folder, input, "input folder")) return *std::move(refused);
  if (home != nullptr) {
    if (auto refused = refuse_content(folder, *home, "home folder")) return *std::move(refused);
  }
  for (const char* name : kEndpointFolders) {
    // remove_all removes a link as a link and never follows the links inside a folder.
    fs::remove_all(folder / name, ec);
    if (ec) return ErrorReport::io(ec);
  }
  return true;
}

}  // namespace vantor
