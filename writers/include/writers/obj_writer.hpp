#pragma once

#include <optional>
#include <string>

#include "geometry/geometry.hpp"
#include "helper/result.hpp"
#include "writers/surface_texture.hpp"
#include "writers/writer_context.hpp"

namespace vantor::writers::obj {

// Settings of the OBJ and MTL writer; the defaults are what the converter passes.
struct ObjWriterOptions {
  // Extra name written after "newmtl mtl " in the MTL file.
  std::optional<std::string> material_name;
  // Keep the model's axis order; otherwise y and z are exchanged.
  bool keep_z_up = false;
  // With keep_z_up, chooses which axis is negated: (x, -y, z) / (x, y, z) when z stays up,
  // (x, z, y) / (x, z, -y) when it does not.
  bool mirror = true;
  // Also write one normal per vertex of a triangle mesh (strict: degenerate input fails).
  bool write_normals = false;
  // Colours a triangle mesh with this texture: "vt" lines, faces "f v/vt ...", and a white
  // material whose map_Kd names the image. Null: the material takes the object's colour.
  const SurfaceTexture* texture = nullptr;
};

// Writes `geometry` as "<name>.obj" with one material in "<name>.mtl" (names from the
// context's unique names), the parts of a collection one after the other, each as
// "s group_<i>" with relative indices. Grids are converted to triangle meshes. Fails with
// WriterError::TetrahedraNotSupported or VoxetsNotSupported (earlier parts stay written), a
// conversion or normal
// error, the error of open_file, or a write error; with a texture that does not fit the geometry
// (see SurfaceTexture), before any file is named. The files stay open in the context.
vantor::helper::Result<void> write_file(const vantor::geometry::Geometry& geometry,
                                        WriterContext& context,
                                        const ObjWriterOptions& options = {});

}  // namespace vantor::writers::obj
