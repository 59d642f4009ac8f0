/*
 * Collects cell faces in named sets and gives faces and orientations a text form for debugging. A
 * caller gets a set's position from find_or_create and passes it to add_cell_face for each face.
 */
#include "geometry/grid/split_faces.hpp"

#include <algorithm>
#include <string>

namespace vantor::geometry {

namespace {

// A declared length reserves at most this many faces up front; more still fit, by growth.
constexpr std::size_t kMaxReserve = std::size_t{1} << 20;

}  // namespace

std::string_view debug_name(FaceOrientation orientation) {
  switch (orientation) {
    case FaceOrientation::UPlus:
      return "UPlus";
    case FaceOrientation::UMinus:
      return "UMinus";
    case FaceOrientation::VPlus:
      return "VPlus";
    case FaceOrientation::VMinus:
      return "VMinus";
    case FaceOrientation::WPlus:
      return "WPlus";
    case FaceOrientation::WMinus:
      return "WMinus";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return "?";
}

std::string debug_string(const CellFace& face) {
  std::string text = "CellFace { face_orientation: ";
  text.append(debug_name(face.face_orientation))
      .append(", cell_index: ")
      .append(std::to_string(face.cell_index))
      .append(" }");
  return text;
}

// Name and sidedness together identify a set, so one name can have two. The declared length
// matters only when the set is created.
std::size_t SplitFaces::find_or_create(std::string_view name, std::size_t declared_length,
                                       bool sided) {
  for (std::size_t i = 0; i < face_sets.size(); ++i) {
    if (face_sets[i].name == name && face_sets[i].sided == sided) return i;
  }
  FaceSet set;
  set.name = std::string(name);
  set.sided = sided;
  set.cell_indices.reserve(std::min(declared_length, kMaxReserve));
  set.face_orientations.reserve(std::min(declared_length, kMaxReserve));
  face_sets.push_back(std::move(set));
  return face_sets.size() - 1;
}

// Entry i of both lists describes one face, so they must grow together; repeated faces are kept.
// at() throws on a bad position.
void SplitFaces::add_cell_face(std::size_t position, std::uint64_t cell_index,
                               FaceOrientation orientation) {
  FaceSet& set = face_sets.at(position);
  set.cell_indices.push_back(cell_index);
  set.face_orientations.push_back(orientation);
}

}  // namespace vantor::geometry
