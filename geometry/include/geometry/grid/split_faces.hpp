#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::geometry {

// The side of a cell a face lies on.
enum class FaceOrientation : unsigned char { UPlus, UMinus, VPlus, VMinus, WPlus, WMinus };

// "UPlus" ... "WMinus".
std::string_view debug_name(FaceOrientation orientation);

// One face of one cell.
struct CellFace {
  FaceOrientation face_orientation = FaceOrientation::UPlus;
  std::uint64_t cell_index = 0;

  friend bool operator==(const CellFace&, const CellFace&) = default;
};

// "CellFace { face_orientation: UPlus, cell_index: 12 }".
std::string debug_string(const CellFace& face);

// A named set of cell faces; entry i of both lists is one CellFace.
struct FaceSet {
  std::string name;
  std::vector<std::uint64_t> cell_indices;
  std::vector<FaceOrientation> face_orientations;
  bool sided = false;

  std::size_t size() const { return cell_indices.size(); }

  CellFace at(std::size_t i) const { return {face_orientations[i], cell_indices[i]}; }
};

// The face sets of a structured grid; stored, not used by the mesh conversion.
struct SplitFaces {
  std::vector<FaceSet> face_sets;

  // Position of the first set with this name and sided flag; otherwise appends a new one with
  // room for `declared_length` faces (capped, so a bad count cannot allocate without bound).
  std::size_t find_or_create(std::string_view name, std::size_t declared_length, bool sided);

  // Appends one face to the set at `position` (which must exist).
  void add_cell_face(std::size_t position, std::uint64_t cell_index, FaceOrientation orientation);
};

}  // namespace vantor::geometry
