#include "object_step.hpp"

#include <optional>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "helper/quote.hpp"
#include "path_text.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using vantor::helper::ErrorReport;
using vantor::helper::Result;
using vantor::writers::WriterContext;

// Runs the writers of the run's target platform on `geometry` into `context` and closes the
// files, so that a failed flush or close is reported instead of leaving a short file.
Result<void> write_object(const ConversionRun& run, const vantor::geometry::Geometry& geometry,
                          WriterContext& context) {
  const TargetPlatform platform = run.args.target_platform;
  if (writes_usd(platform)) {
    VANTOR_TRY_VOID(vantor::writers::usd::write_file(geometry, context));
  }
  if (writes_obj(platform)) {
    vantor::writers::obj::ObjWriterOptions obj_options;
    obj_options.keep_z_up = false;
    obj_options.mirror = true;
    obj_options.write_normals = false;
    VANTOR_TRY_VOID(vantor::writers::obj::write_file(geometry, context, obj_options));
  }
  return context.close();
}

Result<void> produce_and_write(const ConversionRun& run, const ProduceGeometry& produce,
                               WriterContext& context) {
  VANTOR_TRY(const vantor::geometry::Geometry geometry, produce());
  return write_object(run, geometry, context);
}

// `folder` and those of its parents that do not exist yet, deepest first: what the writers
// will create for an object and what its roll-back may remove again.
std::vector<fs::path> missing_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec)) || p == p.parent_path()) break;
    missing.push_back(p);
  }
  return missing;
}

// Removes the files `context` created and then the `created` folders that are left empty; a
// folder that holds anything else stays. Fails with the I/O error of a file that stays.
Result<void> roll_back(WriterContext& context, const std::vector<fs::path>& created) {
  (void)context.close();
  for (const auto& file : context.files()) {
    // A file whose naming or creation failed has no name: there is nothing of it to remove.
    if (file->name().empty()) continue;
    std::error_code ec;
    fs::remove(context.output_folder() / file->name(), ec);
    if (ec) return ErrorReport::io(ec);
  }
  for (const fs::path& folder : created) {
    std::error_code ec;
    if (!fs::is_empty(folder, ec) || ec) break;
    fs::remove(folder, ec);
  }
  return {};
}

}  // namespace

Result<void> skip_or_fail(ConversionRun& run, const FailureSource& source, ErrorReport error) {
  if (!run.args.keep_going) return error;
  VANTOR_TRY(const std::string path, path_text(source.file));
  std::ostream& out = *run.errors;
  out << "Skipped " << path;
  if (!source.object_name.empty()) out << " (" << source.object_name << ')';
  out << ": " << vantor::helper::quote_text(error.display()) << '\n';
  ++run.skipped;
  return {};
}

Result<void> convert_object(ConversionRun& run, const FailureSource& source,
                            const ObjectFeature& feature, const ProduceGeometry& produce) {
  const std::int64_t id = run.geometry_counter;
  const fs::path output_folder = run.feature_files_folder / std::to_string(id);
  // Only a run that goes on past failures needs to know what it may remove.
  const std::vector<fs::path> created =
      run.args.keep_going ? missing_folders(output_folder) : std::vector<fs::path>{};
  WriterContext context(output_folder);
  context.set_pool(run.pool);
  Result<void> written = produce_and_write(run, produce, context);
  if (!written) {
    if (run.args.keep_going) VANTOR_TRY_VOID(roll_back(context, created));
    return skip_or_fail(run, source, std::move(written).error());
  }
  const auto& colour = feature.colour;
  run.features.push_back(
      file_feature(feature.name, colour.r, colour.g, colour.b, feature.parent_name, id));
  run.geometry_counter = id + 1;
  return {};
}

}  // namespace vantor
