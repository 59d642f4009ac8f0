/*
 * Turns a loaded OBJ file into one header per object, in file order: name, texture coordinate
 * columns, and the colour and texture files of its material. The requested kind decides whether
 * there are headers at all and whether the diffuse or the ambient side of a material leads.
 * Texture paths are checked on disk, so the result depends on the directory's state as well as the
 * parsed file.
 */
#include "parsers/obj/header_scan.hpp"

#include <array>
#include <utility>

#include "geometry/property/property.hpp"

namespace vantor::parsers::obj {

namespace {

using vantor::geometry::Property;

// Describes a column by name, alignment and type only; no values are added to it here.
Property float64_points_column(std::string name) {
  Property property;
  property.alignment = vantor::geometry::PropertyAlignment::Points;
  property.values = vantor::geometry::PropertyValues(vantor::geometry::PropertyType::Float64);
  property.name = std::move(name);
  return property;
}

// The material's texture files that exist in `dir`, as (label, path) pairs.
std::vector<std::pair<std::string, std::string>> texture_files(const MtlMaterial& material,
                                                               const std::filesystem::path& dir,
                                                               gocad::RequestedKind requested) {
  // A null pointer means the material named no textures at all; a single missing one is an empty
  // name, skipped in the loop below.
  if (material.textures == nullptr) return {};
  const MtlTextures& textures = *material.textures;
  std::array<std::pair<const char*, std::string_view>, 6> order = {{
      {"diffuse", textures.diffuse},
      {"ambient", textures.ambient},
      {"specular", textures.specular},
      {"normal", textures.normal},
      {"shininess", textures.shininess},
      {"dissolve", textures.dissolve},
  }};
  // Puts ambient first for all kinds, giving ambient, diffuse, specular and so on, to match the
  // ambient colour obj_headers picks in that case.
  if (requested == gocad::kAllKinds) std::swap(order[0], order[1]);
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [label, name] : order) {
    if (name.empty()) continue;
    const std::filesystem::path path = dir / name;
    std::error_code ec;
    // The error_code overload reports a failed lookup in ec instead of throwing, so an unreachable
    // texture is left out and the scan goes on.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) continue;
    files.emplace_back(label, path.string());
  }
  return files;
}

}  // namespace

ObjectHeaderList obj_headers(const ObjFile& file, const std::filesystem::path& dir,
                             gocad::RequestedKind requested) {
  ObjectHeaderList headers;
  // Any other kind gets an empty list, not an error.
  if (requested != gocad::kAllKinds && requested != gocad::kTSurfKind) return headers;
  headers.reserve(file.objects.size());
  for (const ObjObject& object : file.objects) {
    ObjectHeader header;
    header.name = object.name;
    if (!object.mesh.uv_values.empty()) {
      header.properties.push_back(float64_points_column("tex_u"));
      header.properties.push_back(float64_points_column("tex_v"));
    }
    const std::optional<std::size_t> index = object.mesh.material;
    // Without a material index, or when the lookup gives null, colour and texture files keep their
    // defaults.
    if (const MtlMaterial* found = index ? file.material(*index) : nullptr) {
      const MtlMaterial& material = *found;
      const auto& rgb = requested == gocad::kTSurfKind ? material.diffuse : material.ambient;
      // Dissolve goes in as the first component, ahead of red, green and blue.
      header.colour = vantor::geometry::Color{material.dissolve, rgb[0], rgb[1], rgb[2]};
      header.texture_files = texture_files(material, dir, requested);
    }
    headers.push_back(std::move(header));
  }
  return headers;
}

vantor::helper::Result<ObjectHeaderList> read_obj_headers(const std::filesystem::path& dir,
                                                          std::string_view file_name,
                                                          gocad::RequestedKind requested) {
  // The file is loaded before the kind is looked at, so a load error is returned even for a kind
  // that would give no headers.
  VANTOR_TRY(const ObjFile file, read_obj_file(dir, file_name));
  return obj_headers(file, dir, requested);
}

}  // namespace vantor::parsers::obj
