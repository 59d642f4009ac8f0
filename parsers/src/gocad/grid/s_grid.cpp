// SGrid objects: the header text with split nodes and face sets, then the side files.

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "geometry/collection.hpp"
#include "grid/grid_frame.hpp"
#include "grid/grid_objects.hpp"
#include "grid/property_files.hpp"
#include "grid/region_flags.hpp"
#include "grid/s_grid_side_files.hpp"
#include "grid/s_grid_text.hpp"
#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::FaceOrientation;
using vantor::geometry::PropertyAlignment;
using vantor::geometry::SGrid;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

constexpr const char* kTarget = "orvela_parsers::gocad::s_grid";

// Truncated toward zero, saturating; NaN gives 0.
std::int64_t truncate_saturating(double x) {
  // NaN compares false with both limits below and would reach the cast, which is undefined for it.
  if (std::isnan(x)) return 0;
  // The literal rounds to 2^63, the first double that no longer fits, so >= is the right test. In
  // between, the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// The first value of the first `key` entry that has a UTF-8 one.
std::optional<std::string> first_file_name(const std::vector<GocadRecord>& records,
                                           std::string_view key) {
  for (const GocadRecord& record : records) {
    // An entry with no value or a non-UTF-8 one is skipped rather than reported, so the search
    // goes on to the next.
    if (record.kind != RecordKind::PropertyEntry || record.text != key) continue;
    if (!record.values.empty() && vantor::helper::is_utf8(record.values[0]))
      return record.values[0];
  }
  return std::nullopt;
}

// The last integer value of a key entry (a later line replaces an earlier one).
std::optional<std::int64_t> integer_key(const std::vector<GocadRecord>& records,
                                        std::string_view key) {
  std::optional<std::int64_t> found;
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyEntry || record.text != key || record.values.empty()) {
      continue;
    }
    std::int64_t value = 0;
    // Text that is not an integer leaves an earlier number in place.
    if (scan::to_i64(record.values[0], value)) found = value;
  }
  return found;
}

// Points stored as 64-bit floats, as the header says (or the file size alone tells).
bool double_precision_points(const std::vector<GocadRecord>& records) {
  // Either sign is enough: a HEADER map with double_precision_binary set to exactly "on", or a key
  // whose last integer is 1.
  for (const GocadRecord& record : records) {
    if (record.kind == RecordKind::PropertyMap && record.text == "HEADER") {
      const std::string* value = record.find("double_precision_binary");
      if (value != nullptr && *value == "on") return true;
    }
  }
  return integer_key(records, "BINARY_POINTS_IN_DOUBLE_PRECISION").value_or(0) == 1;
}

Result<std::uint64_t> non_negative_offset(std::optional<std::int64_t> offset,
                                          std::string_view key) {
  // A missing offset counts as 0, so the branch is entered only when a value is present and can be
  // dereferenced for the message.
  if (offset.value_or(0) < 0) {
    return ErrorReport::message(std::string(key) + " must not be negative, but is " +
                                std::to_string(*offset));
  }
  return static_cast<std::uint64_t>(offset.value_or(0));
}

// The digit picks the axis (0 is u, 1 is v, 2 is w) and the sign picks the side; a digit alone
// means the plus side.
Result<FaceOrientation> face_code(std::string_view code) {
  if (code == "0+" || code == "0") return FaceOrientation::UPlus;
  if (code == "0-") return FaceOrientation::UMinus;
  if (code == "1+" || code == "1") return FaceOrientation::VPlus;
  if (code == "1-") return FaceOrientation::VMinus;
  if (code == "2+" || code == "2") return FaceOrientation::WPlus;
  if (code == "2-") return FaceOrientation::WMinus;
  return ErrorReport::message("Invalid Face number: " + std::string(code));
}

// The pairs of cell index and face code of one face set.
Result<void> add_face_set(SGrid& grid, const FaceSetRecord& set) {
  if (auto error = vantor::helper::utf8_error(set.name)) return ErrorReport::message(*error);
  VANTOR_DEBUG(kTarget, "parsing and inserting split face");
  const std::size_t position =
      grid.find_or_create_face_set(set.name, static_cast<std::size_t>(set.length), set.sided);
  std::string_view data = set.data;
  // Cuts the next token off the front of `data`; an empty result means that only white space was
  // left.
  auto next_token = [&data]() -> std::string_view {
    const std::size_t start = data.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    // The last token may have no white space after it. find_first_of then returns npos, and min
    // brings it back to the end of the text so that remove_prefix stays in range.
    const std::size_t stop = std::min(data.find_first_of(" \t\r\n", start), data.size());
    const std::string_view token = data.substr(start, stop - start);
    data.remove_prefix(stop);
    return token;
  };
  // Tokens are taken two at a time: "12 0+ 13 1-" adds the u-plus face of cell 12 and the v-minus
  // face of cell 13. The text may end only between pairs; a cell index without a face code is an
  // error.
  while (true) {
    const std::string_view cell = next_token();
    if (cell.empty()) return {};
    std::int64_t index = 0;
    // The sign must be tested before the cast below, where -1 would turn into a huge unsigned
    // index.
    if (!scan::to_i64(cell, index) || index < 0) {
      return ErrorReport::message("Could not parse cell index '" + std::string(cell) +
                                  "' of face set " + set.name);
    }
    const std::string_view code = next_token();
    if (code.empty()) {
      return ErrorReport::message("Invalid Split Face:name=" + set.name +
                                  ", length=" + std::to_string(set.length) + ", data=" + set.data);
    }
    VANTOR_TRY(const FaceOrientation orientation, face_code(code));
    grid.add_cell_face(position, static_cast<std::uint64_t>(index), orientation);
  }
}

// Sided sets in file order; then each plain set unless a later plain one of its name replaced it.
Result<void> add_face_sets(SGrid& grid, const std::vector<FaceSetRecord>& sets) {
  // Assignment overwrites, so each name ends up with its last plain set. The pointers refer into
  // `sets`, which must not change while the map is in use.
  std::map<std::string, const FaceSetRecord*> plain;
  for (const FaceSetRecord& set : sets) {
    if (!set.sided) plain[set.name] = &set;
  }
  for (const FaceSetRecord& set : sets) {
    if (set.sided) VANTOR_TRY_VOID(add_face_set(grid, set));
  }
  for (const FaceSetRecord& set : sets) {
    if (set.sided) continue;
    const FaceSetRecord* latest = plain[set.name];
    if (latest->length != set.length) continue;
    VANTOR_TRY_VOID(add_face_set(grid, set));
  }
  return {};
}

std::size_t distinct_face_set_names(const std::vector<FaceSetRecord>& sets) {
  // Sided and plain sets of one name share a key, so sets named A, A and B count as 2. The views
  // point into `sets`.
  std::map<std::string_view, bool> names;
  for (const FaceSetRecord& set : sets) names[set.name] = true;
  return names.size();
}

// Cells along one axis: one fewer than its nodes.
std::uint64_t cells_along(std::uint64_t nodes) { return nodes > 0 ? nodes - 1 : 0; }

}  // namespace

// Works from the header text to the side files: parse the text, derive the grid size, create the
// grid in `collection`, then fill it with split nodes, face sets, node flags, points and
// properties. The first error ends the call and the partly filled collection is dropped.
Result<FileGeometries> read_s_grid(ParseBuffer& buffer, const SideFileFolder& dir, ZMode z_mode,
                                   bool property_values, std::string_view fallback_name,
                                   vantor::helper::ThreadPool* pool) {
  VANTOR_TRY(const SGridText text, read_s_grid_text(buffer));
  const std::vector<GocadRecord>& records = text.records;
  GocadGeomInfo info(GocadType::SGrid);
  // Runs over all records before anything is taken from `info`, since the name, alignment and file
  // names may come from different lines.
  for (const GocadRecord& record : records) VANTOR_TRY_VOID(info.apply(record, z_mode));
  // With `false`, a grid without properties is accepted.
  VANTOR_TRY(const std::vector<GridPropertyHeader> headers, grid_property_headers(records, false));

  // Belongs after the loop above: only then is it known whether the header gave a name.
  VANTOR_TRY_VOID(name_if_nameless(info, fallback_name));
  const std::optional<std::string> points_file = first_file_name(records, "POINTS_FILE");
  // A points file takes precedence, and the table is looked up only without one. Together with the
  // check below, this leaves exactly one of the two names set, which the last branch relies on
  // when it dereferences `ascii_file`.
  const std::optional<std::string> ascii_file =
      points_file ? std::nullopt : ascii_data_file(records);
  const auto axis_n = find_axis(records, "AXIS_N", 3);
  if ((!points_file && !ascii_file) || !axis_n) {
    return ErrorReport::message("No points file/AXIS_N found for SGrid");
  }
  vantor::geometry::GridBound bound;
  bound.upper = {truncate_saturating((*axis_n)[0]), truncate_saturating((*axis_n)[1]),
                 truncate_saturating((*axis_n)[2])};
  VANTOR_DEBUG(kTarget, "grid boudns " << vantor::geometry::debug_string(bound));
  const std::uint64_t du = bound.du();
  const std::uint64_t dv = bound.dv();
  const std::uint64_t dw = bound.dw();
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // Tests by division whether the products fit in 64 bits. The zero tests guard the divisions, and
  // du * dv is computed only after the first half has shown that it does not wrap, so the order
  // matters.
  if ((dv != 0 && du > max / dv) || (dw != 0 && du * dv > max / dw)) {
    return ErrorReport::message("An SGrid of " + std::to_string(du) + " x " + std::to_string(dv) +
                                " x " + std::to_string(dw) + " nodes is too large");
  }
  const std::uint64_t node_count = du * dv * dw;
  VANTOR_DEBUG(kTarget, "get theoretical cell count: " << node_count);

  // The fallback only lets the declarations be built; a header without an alignment still fails
  // further down. As the region flags are read in between, an error from them is reported first.
  const PropertyAlignment alignment = info.prop_alignment.value_or(PropertyAlignment::Points);
  std::vector<vantor::geometry::Property> declarations =
      grid_property_declarations(headers, alignment);
  VANTOR_TRY(std::optional<vantor::geometry::RegionFlags> regions,
             read_grid_region_flags(info, dir));
  if (!info.prop_alignment) {
    return ErrorReport::message(
        "SGrid header file should contain PROP_ALIGNMENT but it was not found.");
  }

  FileGeometries collection;
  collection.header.name = info.name;
  collection.header.properties = std::move(declarations);
  vantor::geometry::SGridLayout layout;
  layout.bound = bound;
  layout.reserved_points = static_cast<std::size_t>(node_count);
  // Depends on the same `flags_file` as the reading step below, which dereferences `node_flags`;
  // the two conditions must stay the same.
  layout.has_node_flags = info.flags_file.has_value();
  layout.region_flags = std::move(regions);
  layout.reserved_face_sets = distinct_face_set_names(text.face_sets);
  layout.alignment = *info.prop_alignment;
  // `grid` points to the part held by `collection`, so all that follows fills the result in place.
  // `layout` is moved from and must not be used again.
  VANTOR_TRY(SGrid * grid, vantor::geometry::add_part(collection, {}, std::move(layout)));

  const bool keep_z = info.keeps_z();
  // Split nodes carry their own coordinates, so their z needs the same treatment that `keep_z`
  // asks for the other points. When z is not kept, 1500 becomes -1500.
  const double z_sign = keep_z ? 1.0 : -1.0;
  for (const SplitRecord& split : text.splits) {
    const auto index =
        vantor::geometry::gridpoint_to_index(bound, {split.node[0], split.node[1], split.node[2]});
    // A split node whose address gives no index in the grid is left out; it does not fail the
    // object.
    if (!index) continue;
    vantor::geometry::SplitNode node;
    node.corners = split.corners;
    node.node_index = *index;
    node.point = {split.point[0], split.point[1], z_sign * split.point[2]};
    grid->add_split_node(node);
  }
  VANTOR_TRY_VOID(add_face_sets(*grid, text.face_sets));

  if (info.flags_file) {
    // The offset is checked before the file is opened, since SideFile::open takes it unsigned.
    VANTOR_TRY(const std::uint64_t offset,
               non_negative_offset(info.node_flags_offset, "FLAGS_OFFSET"));
    VANTOR_TRY(SideFile flags, SideFile::open(dir, *info.flags_file, offset));
    VANTOR_TRY_VOID(read_node_flags(flags, node_count, grid->node_flags->flag_data, pool));
  }

  std::vector<vantor::geometry::Property>& properties = grid->header.properties;
  if (points_file) {
    VANTOR_TRY(const std::uint64_t offset,
               non_negative_offset(integer_key(records, "POINTS_OFFSET"), "POINTS_OFFSET"));
    VANTOR_TRY(SideFile points, SideFile::open(dir, *points_file, offset));
    // Three 8-byte coordinates make 24 bytes per node, so 1000 nodes in 24000 bytes are doubles
    // even if the header does not say so. The node_count test keeps an empty file of an empty grid
    // from matching.
    const bool doubles =
        double_precision_points(records) || (node_count > 0 && points.size() == node_count * 24);
    VANTOR_TRY_VOID(read_binary_points(points, node_count, doubles, keep_z, *grid, pool));
    // A grid of 5 x 4 x 3 nodes has 60 node values but 4 x 3 x 2 = 24 cell values. The cell
    // product cannot overflow, being no larger than the node count.
    const std::uint64_t value_count = alignment == PropertyAlignment::Cells
                                          ? cells_along(du) * cells_along(dv) * cells_along(dw)
                                          : node_count;
    // Without values the declared (empty) columns stay: the same properties, named alike.
    if (property_values) properties.clear();
    // Applies the same two filters as grid_property_declarations. They must stay alike, or the
    // columns read here would differ from those declared when values are not wanted.
    for (const GridPropertyHeader& header : headers) {
      if (!header.is_valid()) continue;
      if (header.cell_aligned && *header.cell_aligned != (alignment == PropertyAlignment::Cells)) {
        continue;
      }
      if (!property_values) {
        // A missing or too short property file thus fails the object whether or not its values are
        // wanted.
        VANTOR_TRY_VOID(check_property_file(dir, header, static_cast<std::size_t>(value_count)));
        continue;
      }
      VANTOR_TRY(vantor::geometry::Property property,
                 read_property_file(dir, header, static_cast<std::size_t>(value_count), alignment));
      properties.push_back(std::move(property));
    }
  } else {
    VANTOR_TRY(SideFile table, SideFile::open(dir, *ascii_file));
    std::vector<vantor::geometry::Property> values;
    // Points go straight into the grid, while the property columns are collected apart, because
    // the alignment decides below whether they are used.
    VANTOR_TRY_VOID(read_ascii_points(table, node_count, headers, keep_z, grid->points, values));
    // The declared columns are empty placeholders; they go in either case, so a cell-aligned grid
    // ends up without properties here.
    properties.clear();
    // Node rows carry node values; a cell-aligned grid cannot take them.
    if (alignment == PropertyAlignment::Points) {
      properties = std::move(values);
    } else if (!values.empty()) {
      VANTOR_WARN(kTarget, "ASCII node values of a cell-aligned SGrid are left out");
    }
  }
  return collection;
}

}  // namespace vantor::parsers::gocad
