#include "convert_file.hpp"

#include <string>
#include <utility>

#include "feature_entry.hpp"
#include "geometry/geometry.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"
#include "parsers/obj/header_scan.hpp"
#include "parsers/obj/parse_obj.hpp"
#include "path_text.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using vantor::geometry::Color;
using vantor::geometry::Geometry;
using vantor::helper::Result;
using vantor::parsers::ObjectHeader;
using vantor::parsers::ObjectHeaderList;
namespace gocad = vantor::parsers::gocad;

// The objects to convert: the file's TSurf objects, or, when it has none, all of its objects.
Result<ObjectHeaderList> listed_objects(const fs::path& folder, const std::string& file_name) {
  VANTOR_TRY(ObjectHeaderList surfaces,
             gocad::read_object_headers(folder, file_name, gocad::kTSurfKind));
  if (!surfaces.empty()) return surfaces;
  return gocad::read_object_headers(folder, file_name, gocad::kAllKinds);
}

// Writes one object's collection into `output_folder` with the run's writers, `colour` added
// to its first part.
Result<void> write_object(const ConversionRun& run, vantor::parsers::FileGeometries collection,
                          const Color& colour, const fs::path& output_folder) {
  // The default colour goes to the first part when it is a mesh that can show it.
  if (!collection.parts.empty()) {
    const auto kind = collection.parts.front().kind();
    if (kind == vantor::geometry::GeometryKind::Tin ||
        kind == vantor::geometry::GeometryKind::Tetrahedral) {
      collection.parts.front().header().metadata.emplace_back(
          vantor::geometry::PropertyName::color(), vantor::geometry::MetadataValue(colour));
    }
  }
  const Geometry geometry(std::move(collection));

  vantor::writers::WriterContext context(output_folder);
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
  // Explicitly, so that a failed flush or close ends the run instead of leaving a short file.
  return context.close();
}

// Parses one listed object and writes it into `output_folder` with the run's writers.
Result<void> convert_object(const ConversionRun& run, const fs::path& folder,
                            const std::string& file_name, const ObjectHeader& header,
                            const Color& colour, const fs::path& output_folder) {
  gocad::GocadParseOptions options;
  options.z_mode = gocad::kAnyZ;
  VANTOR_TRY(vantor::parsers::FileGeometries collection,
             gocad::parse_gocad(folder, file_name, options,
                                gocad::ByteRange{header.start_offset, header.end_offset}));
  return write_object(run, std::move(collection), colour, output_folder);
}

Result<void> convert_gocad(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                           const std::string& parent_name) {
  VANTOR_TRY(ObjectHeaderList headers, listed_objects(folder, file_name));
  if (headers.empty()) {
    VANTOR_TRY(std::string path, path_text(folder / file_name));
    *run.console << "No GOCAD object found in file, skipped: " << path << '\n';
    return {};
  }
  // One object, one numbered folder, one feature.
  for (const ObjectHeader& header : headers) {
    const Color colour = header.colour.value_or(Color{1.0f, 1.0f, 1.0f, 1.0f});
    const std::int64_t id = run.geometry_counter;
    const fs::path output_folder = run.feature_files_folder / std::to_string(id);
    VANTOR_TRY_VOID(convert_object(run, folder, file_name, header, colour, output_folder));
    run.features.push_back(
        file_feature(header.name, colour.r, colour.g, colour.b, parent_name, id));
    run.geometry_counter = id + 1;
  }
  return {};
}

// One load of the file serves as header scan and parse (the scan's errors come first, so a
// failing file shows them). Object i goes into its own folder c+i as a "Tin-Metadata"
// collection holding only its part, coloured by its header (white without one).
Result<void> convert_obj(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                         const std::string& parent_name) {
  namespace obj = vantor::parsers::obj;
  VANTOR_TRY(obj::ObjFile file, obj::read_obj_file(folder, file_name));
  const ObjectHeaderList headers = obj::obj_headers(file, folder, gocad::kTSurfKind);
  const obj::ObjReaderSettings settings;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    const ObjectHeader& header = headers[i];
    const Color colour = header.colour.value_or(Color{1.0f, 1.0f, 1.0f, 1.0f});
    const std::int64_t id = run.geometry_counter;
    vantor::parsers::FileGeometries collection = obj::obj_collection();
    obj::add_obj_part(collection, std::move(file.objects[i]), settings);
    VANTOR_TRY_VOID(write_object(run, std::move(collection), colour,
                                 run.feature_files_folder / std::to_string(id)));
    run.features.push_back(
        file_feature(header.name, colour.r, colour.g, colour.b, parent_name, id));
    run.geometry_counter = id + 1;
  }
  return {};
}

}  // namespace

Result<void> convert_file(ConversionRun& run, const fs::path& folder, const std::string& file_name,
                          const std::string& parent_name, ReaderKind kind) {
  if (kind == ReaderKind::Gocad) return convert_gocad(run, folder, file_name, parent_name);
  return convert_obj(run, folder, file_name, parent_name);
}

}  // namespace vantor
