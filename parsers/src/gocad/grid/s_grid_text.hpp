#pragma once

// The text of an SGrid object: its key records, SPLIT lines and face-set declarations, read in
// one pass through the parse buffer. The face-set data is kept as text and parsed later, once
// the grid exists.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// `SPLIT u v w x y z n f0 .. f7`: a copy of node (u, v, w) at (x, y, z) used as corner k of
// the cells whose flag fk is set.
struct SplitRecord {
  std::array<std::int64_t, 3> node{};
  std::array<double, 3> point{};
  std::array<bool, 8> corners{};
};

// `[SIDED_]FACE_SET name length` and the run of digits, signs and whitespace after it.
struct FaceSetRecord {
  std::string name;
  std::uint64_t length = 0;
  bool sided = false;
  std::string data;
};

struct SGridText {
  std::vector<GocadRecord> records;  // key lines (non-empty) and blocks, in order
  std::vector<SplitRecord> splits;
  std::vector<FaceSetRecord> face_sets;
};

// Reads up to the object's END line (or the end of the input). Mesh element records (vertices,
// triangles, tetrahedra, segments) have no place here and fail as grammar failures.
vantor::helper::Result<SGridText> read_s_grid_text(ParseBuffer& buffer);

}  // namespace vantor::parsers::gocad
