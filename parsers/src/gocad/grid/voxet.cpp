// Voxet and GSurf2D objects: a regular grid frame from the header, values from side files (a
// binary file per property, or one ASCII data file for a Voxet's properties without one).

#include <optional>
#include <string>
#include <vector>

#include "geometry/collection.hpp"
#include "grid/grid_frame.hpp"
#include "grid/grid_objects.hpp"
#include "grid/property_files.hpp"
#include "grid/region_flags.hpp"
#include "grid/voxet_ascii_data.hpp"
#include "helper/floats.hpp"
#include "helper/log.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::PropertyAlignment;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

// Blank lines, comments and lines no record form reads carry nothing for a grid header.
std::vector<GocadRecord> key_records(const std::vector<GocadRecord>& records) {
  std::vector<GocadRecord> kept;
  kept.reserve(records.size());
  for (const GocadRecord& record : records) {
    if (record.kind == RecordKind::PropertyMap ||
        (record.kind == RecordKind::PropertyEntry &&
         (!record.text.empty() || !record.values.empty()))) {
      kept.push_back(record);
    }
  }
  return kept;
}

// Takes the first header named W or Z and returns null when there is none. The pointer goes into
// the caller's vector, so headers must not be added or removed while it is in use.
const GridPropertyHeader* height_header(const std::vector<GridPropertyHeader>& headers) {
  for (const GridPropertyHeader& header : headers) {
    if (header.name == "W" || header.name == "Z") return &header;
  }
  return nullptr;
}

// One height per node of the u-v plane, z-signed like every other coordinate of the object.
Result<vantor::geometry::Float64Column> read_heights(const SideFileFolder& dir,
                                                     const GridPropertyHeader& header,
                                                     std::uint64_t count, bool keep_z) {
  // The copy describes 4-byte IEEE floats whatever the header declares, because the std::get
  // further down accepts a Float32Column and throws on any other column type.
  GridPropertyHeader floats = header;
  floats.esize = 4;
  floats.etype = "IEEE";
  floats.storage_type.reset();
  // A header without a no-data value hands -9999.0 to the reader in its place.
  floats.no_data_value = header.no_data_value.value_or(-9999.0);
  if (!floats.file) return ErrorReport::message("Failed to read elevation data");
  auto values =
      read_property_file(dir, floats, static_cast<std::size_t>(count), PropertyAlignment::Points);
  if (!values) {
    // Failures to open the file and paths outside the input are returned unchanged, while the rest
    // get the elevation prefix. The first case is recognised by the start of its message, so
    // rewording that message in the reader changes what is reported here.
    if (values.error().display().rfind("Failed to open file", 0) == 0 ||
        values.error().is(ParserError::Kind::SideFileOutsideInput)) {
      return values.error();
    }
    return ErrorReport::message("Failed to read elevation data: " + values.error().display());
  }
  const auto& column = std::get<vantor::geometry::Float32Column>(values->values.column());
  vantor::geometry::Float64Column heights;
  heights.reserve(column.size());
  // With keep_z false a height of 120.5 is stored as -120.5. Missing heights stay missing and take
  // no sign.
  const double sign = keep_z ? 1.0 : -1.0;
  for (std::size_t i = 0; i < column.size(); ++i) {
    const std::optional<float> h = column.get(i);
    heights.push(h ? std::optional<double>(sign * static_cast<double>(*h)) : std::nullopt);
  }
  return heights;
}

// The properties a Voxet reads: one value per node.
bool is_node_property(const GridPropertyHeader& header) {
  // A header that says nothing about alignment counts as node-aligned; only an explicit
  // cell_aligned of true excludes it.
  return header.is_valid() && !header.cell_aligned.value_or(false);
}

}  // namespace

// Checks the header first and opens value files afterwards, so a broken description fails before
// bulk data is read. A height header leads to an ElevationGrid and an early return; otherwise a
// Voxet is built and its node properties are filled in header order. The first error ends the read
// and no partial collection is returned.
Result<FileGeometries> read_voxet_or_gsurf(const std::vector<GocadRecord>& all_records,
                                           GocadType type, const SideFileFolder& dir, ZMode z_mode,
                                           std::string_view fallback_name) {
  const std::vector<GocadRecord> records = key_records(all_records);
  VANTOR_TRY(const GocadGeomInfo info,
             geom_info_from_records(records, z_mode, type, fallback_name));
  VANTOR_TRY(const GridFrame frame, read_grid_frame(records, type, info.keeps_z()));
  VANTOR_TRY(std::vector<GridPropertyHeader> headers, grid_property_headers(records, true));
  const std::optional<std::string> table_name =
      type == GocadType::Voxet ? ascii_data_file(records) : std::nullopt;
  // The marks set here decide later whether a property comes from the shared table or from its own
  // binary file. Opening the table dereferences table_name, which relies on headers being marked
  // only when a table file is named.
  if (table_name) mark_ascii_data_columns(headers);
  const GridPropertyHeader* height = height_header(headers);
  if (type == GocadType::GSurf2D && height == nullptr) {
    return ParserError::BrokenGSurf("GSurf is missing height property.");
  }
  VANTOR_TRY(std::optional<vantor::geometry::RegionFlags> regions,
             read_grid_region_flags(info, dir));

  FileGeometries collection;
  collection.header.name = info.name;
  vantor::geometry::RegularGrid grid;
  grid.bound = frame.bound;
  grid.cell_vectors = frame.cell;
  grid.region_flags = std::move(regions);
  // The test is on the header, not on the type: a Voxet with a property named W or Z also takes
  // this branch, and its other properties are then not read.
  if (height != nullptr) {
    // The surface of an elevation grid is spanned by u and v alone; its height replaces w.
    collection.header.feature_info = frame.first_node(false);
    VANTOR_TRY(grid.elevation, read_heights(dir, *height, frame.plane_count(), info.keeps_z()));
    vantor::geometry::add_part<vantor::geometry::ElevationGrid>(collection, {}, std::move(grid));
    return collection;
  }

  collection.header.feature_info = frame.first_node(true);
  collection.header.properties = grid_property_declarations(headers, PropertyAlignment::Points);
  auto& voxet =
      vantor::geometry::add_part<vantor::geometry::Voxet>(collection, {}, std::move(grid));
  std::vector<vantor::geometry::Property>& properties = voxet.grid.header.properties;
  // The list must start empty, since the loop below appends exactly one entry per node property.
  properties.clear();
  std::vector<std::size_t> table_columns;
  // Positions are collected instead of headers because a table row holds a value for every header,
  // wanted or not. If header 0 is cell-aligned and header 1 is a marked node property,
  // table_columns is {1} and its value is read from row[4], after three indices and one skipped
  // value.
  for (std::size_t q = 0; q < headers.size(); ++q) {
    if (headers[q].in_ascii_data && is_node_property(headers[q])) table_columns.push_back(q);
  }
  std::vector<vantor::geometry::Property> table_values;
  if (!table_columns.empty()) {
    VANTOR_TRY(SideFile table, open_values_file(dir, *table_name));
    VANTOR_TRY(table_values, read_voxet_ascii_data(table, headers, table_columns, frame.nodes));
  }
  // This loop visits the headers in the same order and with the same two tests as the one that
  // filled table_columns, so each marked header meets its own column. Changing the tests in one
  // loop alone would pair values with the wrong property or run past the end.
  auto next_table_value = table_values.begin();
  for (const GridPropertyHeader& header : headers) {
    if (!is_node_property(header)) continue;
    if (header.in_ascii_data) {
      properties.push_back(std::move(*next_table_value++));
      continue;
    }
    VANTOR_TRY(vantor::geometry::Property property,
               read_property_file(dir, header, static_cast<std::size_t>(frame.node_count()),
                                  PropertyAlignment::Points));
    properties.push_back(std::move(property));
  }
  return collection;
}

}  // namespace vantor::parsers::gocad
