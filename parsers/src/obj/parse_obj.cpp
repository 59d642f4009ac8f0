/*
 * Turns an OBJ file into a collection of triangle parts, one for each object that passes the
 * optional name filter. parse_obj checks the path, loads the whole file, translates loader errors,
 * then hands the objects one by one to add_obj_part. Conversion starts only after loading
 * succeeds, so a bad line yields an error and no partial collection.
 */
#include "parsers/obj/parse_obj.hpp"

#include <utility>

#include "geometry/collection.hpp"
#include "helper/log.hpp"
#include "parsers/obj/obj_load_error.hpp"
#include "parsers/open_file.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers::obj {

FileGeometries obj_collection() {
  FileGeometries collection;
  collection.header.name = "Tin-Metadata";
  collection.header.metadata.emplace_back(
      vantor::geometry::PropertyName::color(),
      vantor::geometry::MetadataValue(vantor::geometry::Color{1.0f, 0.0f, 1.0f, 0.0f}));
  return collection;
}

void add_obj_part(FileGeometries& collection, ObjObject&& object,
                  const ObjReaderSettings& settings) {
  auto& tin = vantor::geometry::add_part<vantor::geometry::Tin>(collection, {});
  const std::vector<std::uint32_t>& corners = object.mesh.corner_indices;
  tin.triangles.reserve(corners.size() / 3);
  // Indices count from zero within this object's own points, so they stay valid only while the
  // vertices below keep that order.
  for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
    tin.triangles.push_back({{corners[i], corners[i + 1], corners[i + 2]}});
  }
  // Swapping frees the index memory before the vertices are reserved; clear() would keep it.
  // `corners` is empty from here on.
  std::vector<std::uint32_t>().swap(object.mesh.corner_indices);
  const std::vector<double>& v = object.mesh.points;
  const auto& [dx, dy, dz] = settings.offset;
  tin.vertices.reserve(v.size() / 3);
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    // The swap precedes the offset: (1, 2, 3) with offset (10, 20, 30) becomes (11, 23, 32).
    const double y = settings.swap_yz ? v[i + 2] : v[i + 1];
    const double z = settings.swap_yz ? v[i + 1] : v[i + 2];
    tin.vertices.push_back({v[i] + dx, y + dy, z + dz});
  }
}

vantor::helper::Result<FileGeometries> parse_obj(const ObjReaderSettings& settings,
                                                 const std::filesystem::path& dir,
                                                 std::string_view file_name) {
  VANTOR_TRY_VOID(checked_path(dir, file_name));
  auto loaded = read_obj_file(dir, file_name);
  if (!loaded) {
    const auto& error = loaded.error();
    if (error.domain() != vantor::helper::ErrorDomain::ObjLoad) return std::move(loaded).error();
    const ObjLoadError load_error(static_cast<ObjLoadError::Kind>(error.code()));
    return ParserError::InvalidGeometry("OBJ", load_error.variant_name());
  }
  FileGeometries collection = obj_collection();
  bool found = false;
  for (ObjObject& object : loaded->objects) {
    // No break after a match: a material change can split one object into several of the same
    // name.
    if (settings.model_name && object.name != *settings.model_name) continue;
    found = true;
    add_obj_part(collection, std::move(object), settings);
  }
  if (settings.model_name && !found) {
    return vantor::helper::ErrorReport::message("Desired model is \"" + *settings.model_name +
                                                "\", but it was not found in the file.");
  }
  return collection;
}

}  // namespace vantor::parsers::obj
