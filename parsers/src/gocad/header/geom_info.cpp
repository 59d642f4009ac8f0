/*
 * Gathers the facts about an object that its header records spread over many lines.
 * geom_info_from_records feeds the records in order to apply, which stores each known key and
 * checks it against what earlier records left behind, and then settles the name. inherit_zpositive
 * changes the record list itself, so it has to run before the records are applied. The region
 * fields gathered here are judged by has_regions once all records are in.
 */
#include "parsers/gocad/geom_info.hpp"

#include <string_view>

#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;

// Text that is no integer makes the field absent instead of failing the object.
std::optional<std::int64_t> integer_value(const std::string& text) {
  std::int64_t value = 0;
  if (!scan::to_i64(text, value)) return std::nullopt;
  return value;
}

std::optional<std::string> utf8_or_absent(const std::string& text) {
  if (!helper::is_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace

// Entries with unknown keys are passed over. For a repeated key the flag fields keep the last
// value, regions add up, and the name stays the first one that is not empty.
vantor::helper::Result<void> GocadGeomInfo::apply(const GocadRecord& record, ZMode z_mode) {
  if (record.kind == RecordKind::PropertyMap) {
    if (record.text != "HEADER") return {};
    const std::string* value = record.find("name");
    // Wells and hand-written files carry a second block (SYMBOL, STATUS, ...) or none with a
    // name; the object is then named after its file.
    if (value == nullptr) return {};
    // This check precedes the test for an existing name, so a malformed name in a later HEADER
    // block also fails the object.
    if (auto error = helper::utf8_error(*value)) {
      return ErrorReport::message("name is no valid UTF-8 sequence: " + *error);
    }
    if (name.empty()) name = *value;
    return {};
  }
  // Leaving on an empty list here is what makes values[0] valid in every branch below.
  if (record.kind != RecordKind::PropertyEntry || record.values.empty()) return {};
  const std::string& key = record.text;
  const std::vector<std::string>& values = record.values;
  const bool voxet = gocad_type == GocadType::Voxet;
  const bool sgrid = gocad_type == GocadType::SGrid;

  if (key == "REGION") {
    // A region without a second value, or with an id that is no integer, is skipped and the object
    // still reads.
    if (values.size() < 2 || !helper::is_utf8(values[0])) return {};
    if (auto id = integer_value(values[1])) regions.emplace_back(values[0], *id);
  } else if (key == "ZPOSITIVE") {
    // A quoted empty value cannot say which way; the line is ignored.
    if (values[0].empty()) return {};
    zpositive_given = true;
    // Only the first letter counts: "Elevation" and "e" mean elevation, and every other non-empty
    // value is taken as depth.
    if (values[0][0] == 'E' || values[0][0] == 'e') {
      zpositive_elevation = true;
      // Catches a time axis whose AXIS_UNIT line came before this one; the AXIS_UNIT branch covers
      // the opposite order.
      if (temporal_z) {
        return ErrorReport::message(
            "Feature z-axis unit is \"ms\" therefore ZPOSITIVE should be \"Depth\", but is not.");
      }
      if (z_mode == kTemporalZ) {
        return ErrorReport::message(
            "Temporal z-axis is required for this feature class, therefore ZPOSITIVE should be "
            "\"Depth\", but is not.");
      }
    } else {
      zpositive_elevation = false;
      VANTOR_INFO("orvela_parsers::gocad",
                  "ZPOSITIVE Depth mode not supported yet, inverting Z-Axis instead.");
    }
  } else if (key == "AXIS_UNIT") {
    if (values.size() < 3) {
      return ErrorReport::message("The geometry contains fewer than 3 axis units.");
    }
    const std::string& unit = values[2];
    if (auto error = helper::utf8_error(unit)) return ErrorReport::message(*error);
    // Only the exact text "ms" marks a time axis, and a later AXIS_UNIT line with another unit
    // does not clear the mark.
    if (unit == "ms") temporal_z = true;
    const bool temporal = temporal_z;
    // A mode that is neither kSpatialZ nor kTemporalZ passes both tests, so it accepts either kind
    // of unit.
    if ((z_mode == kSpatialZ && temporal) || (z_mode == kTemporalZ && !temporal)) {
      return ErrorReport::message("Feature z-axis unit (" + unit +
                                  ") is incompatible with feature class.");
    }
    if (temporal && zpositive_elevation) {
      return ErrorReport::message(
          "Feature ZPOSITIVE is \"Elevation\". This is incompatible with feature classes with "
          "temporal z-axis");
    }
  } else if ((voxet && key == "FLAGS_ARRAY_LENGTH") ||
             (sgrid && key == "REGION_FLAGS_ARRAY_LENGTH")) {
    flags_array_length = integer_value(values[0]);
  } else if ((voxet && key == "FLAGS_BIT_LENGTH") || (sgrid && key == "REGION_FLAGS_BIT_LENGTH")) {
    flags_bit_length = integer_value(values[0]);
  } else if ((voxet && key == "FLAGS_ESIZE") || (sgrid && key == "REGION_FLAGS_ESIZE")) {
    flags_esize = integer_value(values[0]);
  } else if ((voxet && key == "FLAGS_OFFSET") || (sgrid && key == "REGION_FLAGS_OFFSET")) {
    flags_offset = integer_value(values[0]);
  } else if ((voxet && key == "FLAGS_FILE") || (sgrid && key == "REGION_FLAGS_FILE")) {
    region_flags_file = utf8_or_absent(values[0]);
  } else if (sgrid && key == "FLAGS_FILE") {
    // In an SGrid the plain FLAGS_ keys fill separate fields, because its region flags use the
    // REGION_ prefix. The same key in a Voxet was already taken by the branch above.
    flags_file = utf8_or_absent(values[0]);
  } else if (sgrid && key == "FLAGS_OFFSET") {
    node_flags_offset = integer_value(values[0]);
  } else if (sgrid && key == "PROP_ALIGNMENT") {
    // Any other word leaves prop_alignment as it was.
    if (values[0] == "POINTS") prop_alignment = vantor::geometry::PropertyAlignment::Points;
    if (values[0] == "CELLS") prop_alignment = vantor::geometry::PropertyAlignment::Cells;
  }
  return {};
}

// A single missing or unreadable field is enough for false, and so is a header without a usable
// REGION line.
vantor::helper::Result<bool> GocadGeomInfo::has_regions() const {
  // No check of the bit length or element size: valid files use 1-byte flags with 3 bits, and
  // the reader leaves out what it cannot read.
  return flags_esize && flags_bit_length && flags_offset && flags_array_length &&
         region_flags_file && !regions.empty();
}

void inherit_zpositive(std::vector<GocadRecord>& records,
                       const std::optional<std::string>& group_zpositive) {
  // An object's own ZPOSITIVE entry takes precedence over the group's value.
  if (!group_zpositive) return;
  for (const GocadRecord& record : records) {
    if (record.kind == RecordKind::PropertyEntry && record.text == "ZPOSITIVE" &&
        !record.values.empty()) {
      return;
    }
  }
  GocadRecord inherited;
  inherited.kind = RecordKind::PropertyEntry;
  inherited.text = "ZPOSITIVE";
  inherited.values.push_back(*group_zpositive);
  // Placed at the front, the inherited value is known before any AXIS_UNIT line is checked against
  // it. The insertion invalidates references into records.
  records.insert(records.begin(), std::move(inherited));
}

vantor::helper::Result<GocadGeomInfo> geom_info_from_records(
    const std::vector<GocadRecord>& records, ZMode z_mode, GocadType type,
    std::string_view fallback_name) {
  GocadGeomInfo info(type);
  for (const GocadRecord& record : records) VANTOR_TRY_VOID(info.apply(record, z_mode));
  // The fallback waits until all records are applied, since a later HEADER block may still bring
  // the name.
  VANTOR_TRY_VOID(name_if_nameless(info, fallback_name));
  return info;
}

vantor::helper::Result<void> name_if_nameless(GocadGeomInfo& info, std::string_view fallback_name) {
  if (!info.name.empty()) return {};
  // With neither a name nor a fallback the object fails.
  if (fallback_name.empty()) return ErrorReport::message("No Header found");
  info.name = fallback_name;
  VANTOR_WARN("orvela_parsers::gocad",
              "Object without a name in its HEADER, named after its file: " << info.name);
  return {};
}

}  // namespace vantor::parsers::gocad
