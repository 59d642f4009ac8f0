#include "run.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion_run.hpp"
#include "description.hpp"
#include "geometry/phone/simplify_mesh.hpp"
#include "helper/log.hpp"
#include "hosting.hpp"
#include "path_text.hpp"
#include "platform/home_folder.hpp"
#include "preview_page.hpp"
#include "previous_endpoint.hpp"
#include "progress_line.hpp"
#include "reader_kind.hpp"
#include "walk.hpp"
#include "writers/png_writer.hpp"

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

// The legends of the coloured objects as one JSON object keyed by folder number; empty when
// nothing was coloured.
std::string legends_text(const RunRecord& record) {
  if (record.legends.empty()) return {};
  std::string text = "{";
  for (const auto& [number, legend] : record.legends) {
    if (text.size() > 1) text += ',';
    text += '"' + std::to_string(number) + "\":" + legend;
  }
  text += '}';
  return text;
}

// Before anything is written: --clean removes what an earlier run left in the output folder;
// without it, one line says that those files stay.
Result<void> prepare_output_folder(const Args& args, std::ostream& console) {
  if (args.clean) {
    const std::optional<std::filesystem::path> home = platform::home_folder();
    VANTOR_TRY(const bool removed, remove_previous_endpoint(args.input_path, args.output_path,
                                                            home ? &*home : nullptr));
    if (!removed) return {};
    VANTOR_TRY(const std::string folder, path_text(args.output_path));
    console << "Removed the previous endpoint in " << folder << '\n';
    return {};
  }
  if (!holds_endpoint(args.output_path)) return {};
  VANTOR_TRY(const std::string folder, path_text(args.output_path));
  console << "Output folder " << folder
          << " already holds an endpoint: files of earlier runs stay beside the new ones "
             "(--clean removes them first)\n";
  return {};
}

// ".ts, .gp or .obj": the extensions with their dots, `last` before the last one.
std::string extensions_text(const std::vector<std::string_view>& extensions,
                            std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    if (i > 0) text += i + 1 == extensions.size() ? last : ", ";
    text += '.';
    text += extensions[i];
  }
  return text;
}

// One line when the walk found nothing to read: no layer folder, or no file a reader takes
// (with the extensions read, and those --all-gocad-extensions would add).
Result<std::string> nothing_found_line(const ConversionRun& run) {
  if (run.layer_folders > 0 && run.model_files > 0) return std::string();
  VANTOR_TRY(const std::string input, path_text(run.args.input_path));
  if (run.layer_folders == 0) {
    return "No layer folder in " + input + ": models are read from its sub-folders\n";
  }
  const std::vector<std::string_view> more(kMoreGocadExtensions.begin(),
                                           kMoreGocadExtensions.end());
  std::vector<std::string_view> read(kGocadExtensions.begin(), kGocadExtensions.end());
  if (run.args.all_gocad_extensions) read.insert(read.end(), more.begin(), more.end());
  read.push_back("obj");
  std::string line =
      "No model file found in " + input + " (files ending in " + extensions_text(read, " or ");
  if (!run.args.all_gocad_extensions) {
    line += "; --all-gocad-extensions adds " + extensions_text(more, " and ");
  }
  return line + ")\n";
}

Result<void> convert_and_describe(ConversionRun& run) {
  const Args& args = run.args;
  // Found out before anything is converted, not after.
  if (args.preview && !preview_available()) return write_preview(args.output_path, {});
  if (args.max_triangles > 0 && !vantor::geometry::can_simplify()) {
    return ErrorReport::message(
        "This vantor was built without mesh simplification (meshoptimizer was not found)");
  }
  if (colours_by_property(args) && !vantor::writers::png_available()) {
    return ErrorReport::message(
        "This vantor was built without colour textures (libpng was not found)");
  }
  VANTOR_TRY_VOID(prepare_output_folder(args, run.record.console));
  const std::filesystem::path api_folder = args.output_path / "api";
  std::error_code ec;
  std::filesystem::create_directories(api_folder, ec);
  if (ec) return ErrorReport::io(ec, api_folder);

  VANTOR_TRY_VOID(push_directory(run, args.input_path));
  RunRecord& record = run.record;
  record.console << "Starting conversion process ...\n";
  if (run.progress != nullptr) {
    const InputTotals totals = count_input(args);
    run.progress->set_totals(totals.files, totals.bytes);
  }
  // The objects still in flight come before a failure of the walk itself.
  const Result<void> walked = walk(run);
  VANTOR_TRY_VOID(run.commits.drain());
  VANTOR_TRY_VOID(walked);
  // Every layer's box is complete only now.
  VANTOR_TRY_VOID(record.layer_markers.rewrite_late(args.keep_going, record.errors));
  if (run.progress != nullptr) run.progress->erase();
  const std::int64_t converted = run.commits.committed();
  VANTOR_TRY(const std::string nothing_found, nothing_found_line(run));
  record.console << nothing_found;
  record.console << record.uncoloured_line();
  record.console << "Successfully converted " << converted << " geometries and wrote JSON file.\n";

  VANTOR_TRY(const std::string description, describe(record.features));
  VANTOR_TRY_VOID(write_description(api_folder / "features", description));
  if (args.preview) {
    VANTOR_TRY_VOID(write_preview(args.output_path, record.object_files, legends_text(record)));
    if (!args.start_server) {
      // Opened as a file, the page cannot load the endpoint: say how to open it.
      VANTOR_TRY(const std::string page,
                 path_text(args.output_path / kPreviewFolder / "index.html"));
      record.console << "Preview written to " << page
                     << ": it loads the endpoint over HTTP, so open it through a web server "
                        "(--start-server serves it)\n";
    }
  }
  if (record.skipped > 0) {
    record.errors << "Skipped " << record.skipped << " of " << converted + record.skipped
                  << " objects\n";
  }
  return {};
}

}  // namespace

Result<RunSummary> run_conversion(const Args& args, const RunOutput& output) {
  // On a terminal the progress line shares standard error: every other line of the run erases
  // it first.
  std::optional<ProgressLine> progress;
  if (output.progress_columns) progress.emplace(output.errors, *output.progress_columns);
  ProgressLine* line = progress ? &*progress : nullptr;
  ErasingStream console(output.console, line);
  ErasingStream errors(output.errors, line);

  vantor::helper::ThreadPool pool(args.jobs != 0 ? args.jobs : vantor::helper::available_cores());
  // Enough objects in flight to keep every thread busy while the front one is committed, and
  // for a tree of small files enough queued work that no thread runs dry and sleeps between
  // two of them: a converted object holds no geometry until its commit, except with
  // --keep-going (a rewrite under another number may need it), where fewer are in flight to
  // bound the memory. With one thread each object is converted as it is found.
  const std::size_t per_thread = args.keep_going ? 2 : 16;
  const std::size_t window = pool.threads() > 1 ? per_thread * pool.threads() : 0;
  // With --verbose the warnings are formatted and caught to be printed with their file; the
  // log's sink still gets only what VANTOR_LOG asks for.
  std::optional<vantor::helper::log::ScopedEventLevel> warnings;
  if (args.verbose) warnings.emplace(vantor::helper::log::Level::Warn);
  ConversionRun run(args, pool, window, console, errors, line);
  if (Result<void> converted = convert_and_describe(run); !converted) {
    if (output.failure_hint != nullptr)
      *output.failure_hint = run.record.hint_for(converted.error());
    return std::move(converted).error();
  }

  if (args.start_server) VANTOR_TRY_VOID(host_output(args.output_path, args.preview, console));
  return RunSummary{run.commits.committed(), run.record.skipped,
                    run.record.layer_markers.left_small};
}

}  // namespace vantor
