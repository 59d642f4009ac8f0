#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/obj/mtl_loader.hpp"

namespace vantor::parsers::obj {

// One object's triangles over its own vertex list: a vertex is one distinct (position,
// texture, normal) index triple, numbered in the order of its first use by a face.
struct ObjMeshData {
  std::vector<double> points;                 // three per vertex
  std::vector<float> colors;                  // three per vertex, or empty
  std::vector<double> normal_values;          // three per vertex, or empty
  std::vector<double> uv_values;              // two per vertex, or empty
  std::vector<std::uint32_t> corner_indices;  // three per triangle
  std::vector<std::uint32_t> corner_counts;   // always empty: every face is triangulated
  std::optional<std::size_t> material;        // index into the material list
};

struct ObjObject {
  std::string name;
  ObjMeshData mesh;
};

// An object the load leaves out because it holds no geometry: it has vertices ("v" lines
// between its "o"/"g" line and the next one) but no face, and no face of the file uses them
// (e.g. its only face is commented out). `before` is the number of objects listed before it.
struct ObjEmptyObject {
  std::string name;
  std::size_t before = 0;
};

// What a load yields: the objects in file order (at least one) and every library that loaded,
// in load order. Materials are numbered across the libraries: those of the first library, then
// those of the second, and so on.
struct ObjFile {
  std::vector<ObjObject> objects;
  std::vector<MtlMaterials> libraries;
  // The objects left out without geometry, in file order.
  std::vector<ObjEmptyObject> empty_objects;

  // How many materials the libraries hold together.
  std::size_t material_count() const;

  // Material number `index`; null when there is no such material.
  const MtlMaterial* material(std::size_t index) const;

  // The number of the material `name` finds: the last of that name in the last library that
  // has one. None when no library has it.
  std::optional<std::size_t> find_material(std::string_view name) const;
};

// Loads OBJ text: "v" (with optional vertex colours), "vt", "vn", "f"/"l" (points, lines and
// polygons become triangles; negative indices count back from the last element read), "o"/"g"
// object boundaries (an object without faces is not listed: it is named in `empty_objects` when
// it has vertices that no face uses), "usemtl" (a new material splits the object) and "mtllib"
// (every library named on the line, a backslash before a blank keeping the blank, read from
// `mtl_dir`; one that fails to load is skipped with a WARN). Fails with "Line {n} is longer than 16
// MiB", or with the first ObjLoadError: ReadError (not UTF-8), Position/Texcoord/NormalParseError
// (a missing or bad number; positions must be finite), FaceParseError, InvalidPolygon (a face
// without corners), Face{Vertex,TexCoord,Normal,Color}OutOfBounds (checked when the object ends, so
// an index may name a vertex defined later in the same object), MaterialParseError
// ("mtllib"/"usemtl" without a name); or the I/O error. The two diagnostic lines of a
// FaceColorOutOfBounds go to `notes` (standard output without it), so that a caller running loads
// on several threads can print them in its own order.
vantor::helper::Result<ObjFile> read_obj_objects(gocad::ParseBuffer& buffer,
                                                 const std::filesystem::path& mtl_dir,
                                                 std::ostream& notes);
vantor::helper::Result<ObjFile> read_obj_objects(gocad::ParseBuffer& buffer,
                                                 const std::filesystem::path& mtl_dir);

// The same over text in memory.
vantor::helper::Result<ObjFile> read_obj_objects(std::string_view text,
                                                 const std::filesystem::path& mtl_dir);

// The OBJ file `dir / file_name`, its libraries read from `dir`. Fails as open_regular_file
// does (the I/O error, or ParserError::InvalidFile for a folder, FIFO or device), else as above
// (a line too long as "{path}: Line {n} is longer than 16 MiB").
vantor::helper::Result<ObjFile> read_obj_file(const std::filesystem::path& dir,
                                              std::string_view file_name, std::ostream& notes);
vantor::helper::Result<ObjFile> read_obj_file(const std::filesystem::path& dir,
                                              std::string_view file_name);

}  // namespace vantor::parsers::obj
