#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::writers {

// A colour-ramp texture laid over a triangle mesh: the image beside the model and the texture
// coordinates (origin bottom-left) of the mesh the writers write, all parts in order. It fits a
// Tin or a Collection (or Subdivided) of Tin parts only, with finite coordinates: per vertex one
// st for each vertex of all parts; per face one face_st entry for each triangle of all parts,
// each naming an entry of the palette `st`.
struct SurfaceTexture {
  std::string image_file;                // PNG file name beside the model (already written)
  bool per_face = false;                 // one st per triangle (faceVarying) instead of per vertex
  std::vector<std::array<float, 2>> st;  // per vertex of the written mesh (all parts in order),
                                         // or per_face: a palette of distinct st
  std::vector<std::uint32_t> face_st;    // per_face: per triangle (all parts in order) an index
                                         // into st
};

}  // namespace vantor::writers
