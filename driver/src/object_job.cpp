#include "object_job.hpp"

#include <algorithm>
#include <ostream>
#include <system_error>
#include <utility>

#include "geometry/collection.hpp"
#include "geometry/geometry_extent.hpp"
#include "helper/file.hpp"
#include "parsers/gocad/parse_gocad.hpp"
#include "parsers/obj/parse_obj.hpp"
#include "path_text.hpp"
#include "phone_step.hpp"
#include "writers/obj_writer.hpp"
#include "writers/png_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace vantor {
namespace {

namespace fs = std::filesystem;
namespace gocad = vantor::parsers::gocad;
namespace obj = vantor::parsers::obj;
using vantor::geometry::Color;
using vantor::geometry::Geometry;
using vantor::helper::ErrorReport;
using vantor::helper::Result;
using vantor::writers::WriterContext;

// The default colour goes to the first part when it is a mesh or a grid that becomes one, so
// that the written colour and the feature's colour agree.
Geometry with_default_colour(vantor::parsers::FileGeometries collection, const Color& colour) {
  if (!collection.parts.empty()) {
    using vantor::geometry::GeometryKind;
    const auto kind = collection.parts.front().kind();
    if (kind == GeometryKind::Tin || kind == GeometryKind::Tetrahedral ||
        kind == GeometryKind::SGrid || kind == GeometryKind::ElevationGrid ||
        kind == GeometryKind::Voxet || kind == GeometryKind::PlainVoxet) {
      collection.parts.front().header().metadata.emplace_back(
          vantor::geometry::PropertyName::color(), vantor::geometry::MetadataValue(colour));
    }
  }
  return Geometry(std::move(collection));
}

// True when no part of the geometry has a vertex (a surface, line or point set read without
// any); a grid always has its nodes.
bool holds_no_geometry(const Geometry& geometry) {
  if (const std::vector<Geometry>* parts = vantor::geometry::part_list(geometry)) {
    return std::all_of(parts->begin(), parts->end(), holds_no_geometry);
  }
  const std::vector<vantor::geometry::Point>* vertices = geometry.vertices();
  return vertices != nullptr && vertices->empty();
}

// Parses a GOCAD object by its byte range, its side files inside the input folder.
Result<vantor::parsers::FileGeometries> read_gocad(const GocadObject& object,
                                                   const JobContext& context) {
  gocad::GocadParseOptions options;
  options.pool = &context.pool;
  options.input_root = context.args.input_path;
  options.z_mode = gocad::kAnyZ;
  options.group_zpositive = object.header.group_zpositive;
  options.fallback_name = object.header.name;
  // The writers take an SGrid as its face mesh, which carries no property; colouring shows them.
  options.s_grid_property_values = colours_by_property(context.args);
  return gocad::parse_gocad(object.folder, object.file_name, options,
                            gocad::ByteRange{object.header.start_offset, object.header.end_offset});
}

// An OBJ object as a "Tin-Metadata" collection holding only its part.
vantor::parsers::FileGeometries read_obj(const ObjPart& part) {
  vantor::parsers::FileGeometries collection = obj::obj_collection();
  obj::add_obj_part(collection, std::move(part.file->objects[part.index]),
                    obj::ObjReaderSettings{});
  return collection;
}

// Writes the texture image of a coloured object. Its name comes after those of the model files,
// which are named first in the order the writers name them, so that they are called as they are
// without colouring.
Result<void> write_texture_image(const Geometry& geometry, TargetPlatform platform,
                                 WriterContext& context, vantor::writers::SurfaceTexture& texture,
                                 const std::string& png) {
  if (writes_usd(platform)) {
    VANTOR_TRY_VOID(context.open_file(vantor::writers::usd::document_name(geometry), "usda"));
  }
  if (writes_obj(platform)) {
    VANTOR_TRY_VOID(context.open_file(geometry.name(), "obj"));
    VANTOR_TRY_VOID(context.open_file(geometry.name(), "mtl"));
  }
  VANTOR_TRY(vantor::writers::OutputFile * image, context.open_file(geometry.name(), "png"));
  image->write(png);
  texture.image_file = image->name();
  return image->status();
}

// Runs the writers of `platform` on `geometry` (with its colour texture, if any) into `context`
// and closes the files, so that a failed flush or close is reported instead of leaving a short
// file.
Result<void> write_for_platform(const Geometry& geometry, TargetPlatform platform,
                                WriterContext& context, vantor::writers::SurfaceTexture* texture,
                                const std::string& png) {
  // Both writers write every vertex: its numbers are formatted once for the two.
  context.share_point_texts(writes_usd(platform) && writes_obj(platform));
  if (texture != nullptr) {
    VANTOR_TRY_VOID(write_texture_image(geometry, platform, context, *texture, png));
  }
  if (writes_usd(platform)) {
    VANTOR_TRY_VOID(vantor::writers::usd::write_file(geometry, context, texture));
  }
  if (writes_obj(platform)) {
    vantor::writers::obj::ObjWriterOptions obj_options;
    obj_options.keep_z_up = false;
    obj_options.mirror = true;
    obj_options.write_normals = false;
    obj_options.texture = texture;
    VANTOR_TRY_VOID(vantor::writers::obj::write_file(geometry, context, obj_options));
  }
  return context.close();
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

// What the rewrite of an object with markers sized by its layer needs.
struct MarkerRewrite {
  Geometry geometry;  // prepared for colouring, before the phone step
  Color colour;
  std::optional<ObjectColouring> colouring;
  // Its numbered folder, and the files written there at its turn in the order they were named.
  fs::path folder;
  std::vector<std::string> files;
};

// Writes the object again with markers of `radius`: into a folder of its own inside the numbered
// folder first, each file then renamed over the one of the same rank written at the object's
// turn, so that a failed write leaves those complete. Log events and notes are those of its
// turn again: they are dropped.
Result<void> rewrite_markers(const JobContext& context, MarkerRewrite& object, double radius) {
  vantor::helper::log::EventList repeated;
  const vantor::helper::log::ScopedCapture capture(repeated);
  Args args = context.args;
  args.line_radius = radius;
  std::string notes;
  VANTOR_TRY(const Geometry geometry,
             prepare_for_phone(std::move(object.geometry), args, object.colour, notes));
  std::optional<vantor::writers::SurfaceTexture> texture;
  std::string png;
  if (object.colouring) {
    VANTOR_TRY(texture, surface_texture(geometry, *object.colouring));
    VANTOR_TRY(png, vantor::writers::encode_png(object.colouring->scale.image()));
  }
  const fs::path staging = object.folder / ".markers";
  const std::vector<fs::path> created = missing_folders(staging);
  Result<void> done;
  std::vector<std::string> names;
  {
    // Closed before its files are moved or removed, which Windows refuses for open files.
    WriterContext writer(staging);
    writer.set_pool(&context.pool);
    done = write_for_platform(geometry, args.target_platform, writer, texture ? &*texture : nullptr,
                              png);
    for (const auto& file : writer.files()) names.push_back(file->name());
  }
  if (done && names.size() != object.files.size()) {
    done = ErrorReport::message("The markers of " + geometry.name() + " were written as " +
                                std::to_string(names.size()) + " files instead of " +
                                std::to_string(object.files.size()));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A file whose naming or creation failed has no name: there is nothing of it to move.
    if (names[i].empty()) continue;
    std::error_code ec;
    if (done) {
      fs::rename(staging / names[i], object.folder / object.files[i], ec);
      if (ec) done = ErrorReport::io(ec);
    }
    if (!done) fs::remove(staging / names[i], ec);
  }
  vantor::helper::file::forget_file_paths(staging);
  for (const fs::path& folder : created) {
    std::error_code ec;
    fs::remove(folder, ec);
  }
  return done;
}

}  // namespace

fs::path ObjectJob::folder() const {
  return context_.feature_files_folder / std::to_string(number_);
}

Result<Geometry> ObjectJob::read() {
  if (const auto* object = std::get_if<GocadObject>(&order_.source)) {
    VANTOR_TRY(vantor::parsers::FileGeometries collection, read_gocad(*object, context_));
    return with_default_colour(std::move(collection), order_.colour);
  }
  return with_default_colour(read_obj(std::get<ObjPart>(order_.source)), order_.colour);
}

void ObjectJob::prepare(std::int64_t number, bool may_roll_back) {
  number_ = number;
  if (may_roll_back) created_ = missing_folders(folder());
  outcome_ = {};
  write_events_.clear();
}

void ObjectJob::run() {
  const Args& args = context_.args;
  if (!geometry_ && !read_error_) {
    const vantor::helper::log::ScopedCapture capture(read_events_);
    Result<Geometry> read_geometry = read();
    if (read_geometry) holds_no_geometry_ = holds_no_geometry(*read_geometry);
    const bool by_layer = sizes_markers_by_layer(args);
    if (read_geometry && by_layer) extent_ = vantor::geometry::geometry_extent(*read_geometry);
    if (read_geometry && colours_by_property(args)) {
      const auto* gocad_object = std::get_if<GocadObject>(&order_.source);
      read_geometry = prepare_colouring(std::move(read_geometry).value(),
                                        gocad_object != nullptr ? &gocad_object->header : nullptr,
                                        args, colour_choice_);
    }
    if (read_geometry && by_layer && takes_layer_size(*read_geometry)) {
      unmeshed_.emplace(*read_geometry);
    }
    if (read_geometry && prepares_for_phone(args)) {
      read_geometry =
          prepare_for_phone(std::move(read_geometry).value(), args, order_.colour, notes_);
    }
    if (read_geometry && colour_choice_.colouring) {
      Result<vantor::writers::SurfaceTexture> texture =
          surface_texture(*read_geometry, *colour_choice_.colouring);
      Result<std::string> png =
          vantor::writers::encode_png(colour_choice_.colouring->scale.image());
      if (!texture) {
        read_geometry = std::move(texture).error();
      } else if (!png) {
        read_geometry = std::move(png).error();
      } else {
        texture_.emplace(std::move(texture).value());
        texture_png_ = std::move(png).value();
        notes_ += coloured_line(order_.feature_name, *colour_choice_.colouring);
      }
    }
    if (read_geometry) {
      geometry_.emplace(std::move(read_geometry).value());
    } else {
      read_error_.emplace(std::move(read_geometry).error());
    }
  }
  if (read_error_) {
    outcome_ = *read_error_;
    return;
  }
  const vantor::helper::log::ScopedCapture capture(write_events_);
  WriterContext context(folder());
  context.set_pool(&context_.pool);
  outcome_ = write_for_platform(*geometry_, args.target_platform, context,
                                texture_ ? &*texture_ : nullptr, texture_png_);
  if (texture_) texture_file_ = texture_->image_file;
  for (const auto& file : context.files()) {
    // A file whose naming or creation failed has no name: there is nothing of it to remove.
    if (!file->name().empty()) written_.push_back(file->name());
  }
  // Only a rewrite under another number (--keep-going) needs the geometry again.
  if (!args.keep_going) {
    geometry_.reset();
    texture_.reset();
    texture_png_.clear();
  }
}

InputSource ObjectJob::source() const {
  const auto* gocad_object = std::get_if<GocadObject>(&order_.source);
  return InputSource{
      order_.file, order_.object_name, order_.feature_name,
      gocad_object != nullptr ? std::optional(gocad_object->header.gocad_type) : std::nullopt};
}

Result<void> ObjectJob::commit() {
  RunRecord& record = context_.record;
  record.replay(read_events_, source());
  record.replay(write_events_, source());
  if (!outcome_) return record.fail(source(), std::move(outcome_).error());
  if (holds_no_geometry_) {
    VANTOR_TRY(const std::string line,
               no_geometry_line(order_.file, order_.feature_name, EmptyObject::Written));
    record.notices << line;
  }
  record.notices << notes_;
  const Color& colour = order_.colour;
  record.features.push_back(
      file_feature(order_.feature_name, colour.r, colour.g, colour.b, order_.parent_name, number_));
  if (colour_choice_.colouring) {
    ++record.coloured;
    if (context_.args.preview) {
      record.legends.emplace_back(number_, legend_json(*colour_choice_.colouring, texture_file_));
    }
  } else if (colours_by_property(context_.args)) {
    record.leave_uncoloured(colour_choice_.left_out);
  }
  if (extent_) record.layer_markers.widen(path_key(order_.file.parent_path()), *extent_);
  if (unmeshed_) record.layer_markers.late.push_back(late_markers());
  if (context_.args.preview) record.object_files.push_back(std::move(written_));
  return {};
}

LateMarkers ObjectJob::late_markers() {
  auto object = std::make_shared<MarkerRewrite>(MarkerRewrite{
      std::move(*unmeshed_), order_.colour, colour_choice_.colouring, folder(), written_});
  unmeshed_.reset();
  return LateMarkers{path_key(order_.file.parent_path()), order_.file, order_.object_name,
                     [&context = context_, object](double radius) {
                       return rewrite_markers(context, *object, radius);
                     }};
}

Result<void> ObjectJob::roll_back() {
  // Removes the files and then the created folders that are left empty; a folder that holds
  // anything else stays.
  const fs::path written_to = folder();
  for (const std::string& name : written_) {
    std::error_code ec;
    fs::remove(written_to / name, ec);
    if (ec) return ErrorReport::io(ec, written_to / name);
  }
  written_.clear();
  // An object written here again must get the names it would have got first.
  vantor::helper::file::forget_file_paths(written_to);
  for (const fs::path& created : created_) {
    std::error_code ec;
    if (!fs::is_empty(created, ec) || ec) break;
    fs::remove(created, ec);
  }
  return {};
}

Result<void> ObjectJob::skip(ErrorReport error) { return context_.record.skip(source(), error); }

}  // namespace vantor
