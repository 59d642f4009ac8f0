/*
 * Writes the preview page into its folder one file at a time, stopping at the first error. The
 * page's own files go first, then the legends are written or removed, and files.json comes last,
 * so a failure before that leaves the earlier list in place.
 */
#include "preview_page.hpp"

#include <system_error>

#include "platform/replace_file.hpp"
#include "preview/file_list.hpp"
#include "preview/page_files.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

bool preview_available() { return !vantor::preview::page_files().empty(); }

Result<void> write_preview(const std::filesystem::path& output_path,
                           const std::vector<std::vector<std::string>>& object_files,
                           std::string_view legends_json) {
  if (!preview_available()) {
    return ErrorReport::message(
        "This vantor was built without the preview page (three.js was not installed)");
  }
  const std::filesystem::path folder = output_path / kPreviewFolder;
  for (const vantor::preview::PageFile& file : vantor::preview::page_files()) {
    const std::filesystem::path path = folder / std::filesystem::path(file.path);
    std::error_code ec;
    // The parent folder must exist first, since replace_file puts its temporary file there; a
    // folder that already exists is no error.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return ErrorReport::io(ec, path.parent_path());
    VANTOR_TRY_VOID(platform::replace_file(path, file.bytes));
  }
  const std::filesystem::path legends = folder / kLegendsFile;
  if (legends_json.empty()) {
    std::error_code ec;
    // Removing a file that is not there leaves ec clear, so a first run without legends passes.
    std::filesystem::remove(legends, ec);
    if (ec) return ErrorReport::io(ec, legends);
  } else {
    VANTOR_TRY_VOID(platform::replace_file(legends, legends_json));
  }
  return platform::replace_file(folder / "files.json",
                                vantor::preview::file_list_text(object_files));
}

}  // namespace vantor
