#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// Which z axis the feature class needs: spatial, temporal, or either.
using ZMode = std::uint8_t;
inline constexpr ZMode kSpatialZ = 0;
inline constexpr ZMode kTemporalZ = 1;
inline constexpr ZMode kAnyZ = 2;

// What the header of one object says, built record by record.
struct GocadGeomInfo {
  explicit GocadGeomInfo(GocadType type) : gocad_type(type) {}

  std::optional<std::int64_t> flags_array_length;
  std::optional<std::int64_t> flags_bit_length;
  std::optional<std::int64_t> flags_esize;
  std::optional<std::int64_t> flags_offset;
  std::optional<std::int64_t> node_flags_offset;
  std::string name;
  std::vector<std::pair<std::string, std::int64_t>> regions;
  std::optional<std::string> region_flags_file;
  std::optional<std::string> flags_file;
  // Set by an explicit `ZPOSITIVE Elevation` line (the AXIS_UNIT checks look at this).
  bool zpositive_elevation = false;
  // Whether any ZPOSITIVE line was read: without one the axis is Elevation, GOCAD's default.
  bool zpositive_given = false;
  bool temporal_z = false;
  std::optional<vantor::geometry::PropertyAlignment> prop_alignment;
  GocadType gocad_type;

  // True when z is kept as read (z up): an explicit Elevation, or no ZPOSITIVE line at all.
  // False for Depth, where every z is negated.
  bool keeps_z() const { return zpositive_elevation || !zpositive_given; }

  // Applies one header record. Fails with the key's message (name, ZPOSITIVE and AXIS_UNIT
  // checks against `z_mode`).
  vantor::helper::Result<void> apply(const GocadRecord& record, ZMode z_mode);

  // Whether the region-flags description is complete (sizes, offset, file and at least one
  // region).
  vantor::helper::Result<bool> has_regions() const;
};

// Gives a group member without a ZPOSITIVE line of its own the ZPOSITIVE value of its group:
// a ZPOSITIVE record is put before its header records.
void inherit_zpositive(std::vector<GocadRecord>& records,
                       const std::optional<std::string>& group_zpositive);

// A fresh info with every record applied in order; fails at the first error. An object whose
// HEADER blocks give no name takes `fallback_name` (name_if_nameless).
vantor::helper::Result<GocadGeomInfo> geom_info_from_records(
    const std::vector<GocadRecord>& records, ZMode z_mode, GocadType type,
    std::string_view fallback_name = {});

// Gives a nameless object `fallback_name` with a WARN event; fails with "No Header found" when
// that is empty too.
vantor::helper::Result<void> name_if_nameless(GocadGeomInfo& info, std::string_view fallback_name);

}  // namespace vantor::parsers::gocad
