/*
 * Gives record and part kinds fixed label strings, and turns a parsed RecordView into a
 * GocadRecord that owns its text. The view's strings point into the parse buffer, whose bytes a
 * refill may move or overwrite, so read_header_records makes this copy inside its callback, before
 * the loop reads on.
 */
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

std::string_view record_label(RecordKind kind) {
  switch (kind) {
    case RecordKind::Vertex:
      return "Vertex";
    case RecordKind::Tetrahedron:
      return "Tetrahedron";
    case RecordKind::Triangle:
      return "Triangle";
    case RecordKind::LineSegment:
      return "LineSegment";
    case RecordKind::Atom:
      return "Atom";
    case RecordKind::PropertyRecord:
      return "PropertyRecord";
    case RecordKind::PropertyEntry:
      return "PropertyEntry";
    case RecordKind::PropertyMap:
      return "PropertyMap";
    case RecordKind::GeometryPart:
      return "GeometryPart";
    case RecordKind::Comment:
      return "Comment";
    case RecordKind::Unknown:
      return "Unknown";
    case RecordKind::End:
      return "END";
    case RecordKind::SplitFace:
      return "Split Face";
    // Same label as SplitFace, so a label cannot be mapped back to one kind.
    case RecordKind::SidedSplitFace:
      return "Split Face";
    case RecordKind::SplitNodeData:
      return "Split Node Data";
    case RecordKind::IgnoredSplitNodes:
      return "Ignored Split Nodes";
    case RecordKind::IgnoredSplitFaces:
      return "Ignored Split Faces";
  }
  // Reached when the value matches no case above.
  return "?";
}

std::string_view part_label(PartKind kind) {
  switch (kind) {
    case PartKind::SubVSet:
      return "SubVSet";
    case PartKind::ILine:
      return "ILine";
    case PartKind::TFace:
      return "TFace";
    case PartKind::TVolume:
      return "TVolume";
  }
  return "?";
}

GocadRecord to_owned(const RecordView& view) {
  GocadRecord r;
  // The kind decides which other fields count: parse_record clears only text, values, numbers and
  // map, so in a reused view a Triangle sets three ids and the fourth may be left from an earlier
  // Tetrahedron.
  r.kind = view.kind;
  r.part = view.part;
  r.id = view.id;
  r.ref = view.ref;
  r.point = view.point;
  r.ids = view.ids;
  r.text = std::string(view.text);
  r.values.reserve(view.values.size());
  for (std::string_view v : view.values) r.values.emplace_back(v);
  r.numbers = view.numbers;
  r.map.reserve(view.map.size());
  for (const auto& [k, v] : view.map) r.map.emplace_back(std::string(k), std::string(v));
  return r;
}

}  // namespace vantor::parsers::gocad
