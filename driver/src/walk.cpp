#include "walk.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "convert_file.hpp"
#include "path_text.hpp"
#include "reader_kind.hpp"

namespace vantor {

namespace fs = std::filesystem;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

// True for the output folder and the two folders a run writes into it: they are never walked,
// so a run does not convert its own output, even when the output lies inside the input or is
// the input itself. The same folder spelled differently (absolute against relative, through a
// link) counts too.
bool is_output_folder(const Args& args, const fs::path& folder) {
  const fs::path& output = args.output_path;
  for (const fs::path& produced : {output, output / "api", output / "featurefiles"}) {
    if (same_path(folder, produced)) return true;
    std::error_code ec;
    if (fs::equivalent(folder, produced, ec) && !ec) return true;
  }
  return false;
}

// What every entry of one listing shares: whether the listed folder is the input folder, and
// the name recorded for it (the parent text of what it holds).
struct ListedFolder {
  bool is_input;
  std::optional<std::string> name;
};

Result<void> visit_directory(ConversionRun& run, const fs::path& folder, const ListedFolder& in) {
  if (is_output_folder(run.args, folder)) return {};
  VANTOR_TRY_VOID(push_directory(run, folder));
  if (in.is_input) ++run.layer_folders;
  VANTOR_TRY(std::string name, name_text(folder));
  run.directory_names[path_key(folder)] = name;
  // The layer's feature goes after those of the objects still in flight.
  std::string parent = in.is_input ? std::string("0") : in.name.value_or(std::string());
  const std::string_view class_type = in.is_input ? kClassModelElementRoot : kClassModelElement;
  return run.commits.add_step([&run, name = std::move(name), parent = std::move(parent),
                               class_type]() mutable -> Result<void> {
    run.record.features.push_back(
        directory_feature(std::move(name), class_type, std::move(parent)));
    return {};
  });
}

// The reader for a file of a sub-folder, by its extension and the run's options.
std::optional<ReaderKind> reader_for(const Args& args, std::string_view extension) {
  return reader_kind_for_extension(extension, args.all_gocad_extensions);
}

Result<void> visit_file(ConversionRun& run, const fs::path& file, const ListedFolder& in) {
  // Files directly in the input folder are never converted.
  if (in.is_input) return {};
  const fs::path file_name = file.filename();
  const auto& name_bytes = match_text(file_name);
  const std::optional<std::string_view> extension = file_extension(name_bytes);
  if (!extension) {
    VANTOR_TRY(std::string text, path_text(file));
    return run.commits.add_step([&run, text = std::move(text)]() -> Result<void> {
      run.record.notices << "Can't identify file without extension: " << text << '\n';
      return {};
    });
  }
  const std::optional<ReaderKind> kind = reader_for(run.args, *extension);
  if (!kind) return {};
  ++run.model_files;
  VANTOR_TRY(std::string name, name_text(file));
  if (run.progress == nullptr) {
    return convert_file(run, file.parent_path(), name, in.name.value_or("root"), *kind);
  }
  VANTOR_TRY(std::string text, path_text(file));
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // The line follows the commits: it names the file whose objects are committed next.
  VANTOR_TRY_VOID(
      run.commits.add_step([&run, text = std::move(text), size = ec ? 0 : size]() -> Result<void> {
        run.progress->start_file(text, size);
        return {};
      }));
  VANTOR_TRY_VOID(convert_file(run, file.parent_path(), name, in.name.value_or("root"), *kind));
  return run.commits.add_step([&run]() -> Result<void> {
    run.progress->finish_file();
    return {};
  });
}

}  // namespace

InputTotals count_input(const Args& args) {
  // The walk's rules, without its records: folders as the walk enters them, files as it hands
  // them to convert_file. What cannot be read is left out here; the walk reports it.
  InputTotals totals;
  std::vector<std::pair<fs::path, bool>> folders{{args.input_path, true}};
  while (!folders.empty()) {
    const auto [folder, is_input] = std::move(folders.back());
    folders.pop_back();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      const bool is_link = it->is_symlink(type_ec);
      if (!is_link && it->is_directory(type_ec)) {
        if (!is_output_folder(args, it->path())) folders.emplace_back(it->path(), false);
        continue;
      }
      if (is_input) continue;
      const fs::path file_name = it->path().filename();
      const auto& name_bytes = match_text(file_name);
      const auto extension = file_extension(name_bytes);
      if (!extension || !reader_for(args, *extension)) continue;
      ++totals.files;
      const std::uintmax_t size = fs::file_size(it->path(), type_ec);
      if (!type_ec) totals.bytes += size;
    }
  }
  return totals;
}

Result<void> push_directory(ConversionRun& run, const fs::path& folder) {
  // Opened here only to report an unreadable folder where it is found; it is listed again
  // when its turn comes.
  std::error_code ec;
  fs::directory_iterator listing(folder, ec);
  if (ec) return ErrorReport::io(ec, folder);
  run.directory_stack.push_back(folder);
  return {};
}

Result<void> walk(ConversionRun& run) {
  const std::string input_key = path_key(run.args.input_path);
  while (!run.directory_stack.empty()) {
    const fs::path folder = std::move(run.directory_stack.back());
    run.directory_stack.pop_back();
    const std::string folder_key = path_key(folder);
    ListedFolder listed{folder_key == input_key, std::nullopt};
    if (const auto found = run.directory_names.find(folder_key);
        found != run.directory_names.end()) {
      listed.name = found->second;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      // The listing usually knows each entry's type, which saves a stat per entry. A link to a
      // folder is not entered: it counts as a file.
      const bool is_link = it->is_symlink(ec);
      if (ec) return ErrorReport::io(ec, it->path());
      const bool is_directory = !is_link && it->is_directory(ec);
      if (ec) return ErrorReport::io(ec, it->path());
      if (is_directory) {
        VANTOR_TRY_VOID(visit_directory(run, it->path(), listed));
      } else {
        VANTOR_TRY_VOID(visit_file(run, it->path(), listed));
      }
    }
    if (ec) return ErrorReport::io(ec, folder);
  }
  return {};
}

}  // namespace vantor
