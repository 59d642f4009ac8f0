#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor::parsers::gocad {

// The kinds of GOCAD record, in their fixed order.
enum class RecordKind : std::uint8_t {
  Vertex,
  Tetrahedron,
  Triangle,
  LineSegment,
  Atom,
  PropertyRecord,
  PropertyEntry,
  PropertyMap,
  GeometryPart,
  Comment,
  Unknown,
  End,
  SplitFace,
  SidedSplitFace,
  SplitNodeData,
  IgnoredSplitNodes,
  IgnoredSplitFaces,
};

// The kind of a part marker line.
enum class PartKind : std::uint8_t { SubVSet, ILine, TFace, TVolume };

// The display label of a record kind ("Vertex", "PropertyEntry", "END", "Split Face", ...).
std::string_view record_label(RecordKind kind);

// The display text of a part kind ("SubVSet", "ILine", "TFace", "TVolume").
std::string_view part_label(PartKind kind);

// One parsed line (or block). Which fields are set depends on `kind`:
// - Vertex: id, point, text (the property text after the coordinates);
// - Atom: id, ref (the referenced vertex id), text (the property text);
// - Triangle / Tetrahedron / LineSegment: ids[0..2], [0..3], [0..1];
// - PropertyRecord: id, numbers;
// - PropertyEntry: text (the key), values;
// - PropertyMap: text (the block name), values (the words between the name and the brace,
//   quotes removed), map (key -> value; a repeated key keeps its first position and takes the
//   later value);
// - GeometryPart: part;  Comment / Unknown: text.
// `Text` is std::string_view for records that point into the parse buffer (RecordView, valid
// until the buffer is refilled) and std::string for records that own their bytes.
template <class Text>
struct BasicRecord {
  RecordKind kind = RecordKind::Unknown;
  PartKind part = PartKind::TFace;
  std::int64_t id = 0;
  std::int64_t ref = 0;
  std::array<double, 3> point{};
  std::array<std::int64_t, 4> ids{};
  Text text{};
  std::vector<Text> values;
  std::vector<double> numbers;
  std::vector<std::pair<Text, Text>> map;

  // The value of a PropertyMap key, or nullptr.
  const Text* find(std::string_view key) const {
    for (const auto& [k, v] : map) {
      if (std::string_view(k) == key) return &v;
    }
    return nullptr;
  }
};

using RecordView = BasicRecord<std::string_view>;
using GocadRecord = BasicRecord<std::string>;

// An owning copy of a record view.
GocadRecord to_owned(const RecordView& view);

}  // namespace vantor::parsers::gocad
