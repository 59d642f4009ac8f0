#include "parsers/gocad/header_scan.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "header/object_ranges.hpp"
#include "header/property_styles.hpp"
#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "parsers/gocad/color.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/gocad/region_colors.hpp"
#include "parsers/open_file.hpp"
#include "text/record_loop.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

bool is_colour_key(std::string_view key) {
  return key == "name" || key == "color" || key == "*line*color" || key == "*solid*color" ||
         key == "*atoms*color";
}

// How a log event names an object: by its name, or where it starts when it has none yet (the
// file form names it after the scan).
std::string object_label(std::string_view name, std::uint64_t start_offset) {
  if (!name.empty()) return "object " + std::string(name);
  return "the object at byte " + std::to_string(start_offset);
}

// True when a HEADER block of the object gives it a name (the first such name is its own).
bool has_own_name(const std::vector<GocadRecord>& records) {
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    const std::string* value = record.find("name");
    if (value != nullptr && !value->empty()) return true;
  }
  return false;
}

// One object range as the scan saw it: its summary when it is listed, and whether it is an
// object of known type without a name of its own, listed or not. Nameless objects are numbered
// over all of them, so that an object keeps its name whichever kinds a run lists.
struct ScannedObject {
  std::optional<ObjectHeader> header;
  bool nameless = false;
};

// Whether an object that is not listed has a name of its own. Its header is read only for
// that: a header that does not read counts as named, as its object is never converted.
bool unlisted_is_nameless(ParseBuffer& buffer) {
  Result<HeaderRecords> header_records = read_header_records(buffer, HeaderMode::Scan);
  return header_records && !has_own_name(header_records->records);
}

// Reads the first line and header of one object range and summarises it; no header when the
// object is not listed.
Result<ScannedObject> scan_object(ParseBuffer& buffer, const ObjectRange& object,
                                  RequestedKind requested, std::vector<GocadType>* passed_over) {
  const ByteRange& range = object.bytes;
  FirstLine first;
  while (true) {
    const ScanResult result = parse_first_line(buffer.begin(), buffer.end(), first);
    if (result.step == Step::Ok) {
      buffer.consume_to(result.rest);
      break;
    }
    if (result.step == Step::Failed) {
      if (result.failure.kind == FailKind::MapRes) {
        // A type this reader does not know (Model3d, ...) must not hide the
        // objects after it.
        VANTOR_WARN("orvela_parsers::gocad",
                    "Skipped object of unsupported type at byte " << range.start_offset);
        return ScannedObject{};
      }
      return grammar_failure_to_error(Step::Failed, result.failure, buffer.end());
    }
    VANTOR_TRY(bool more, buffer.refill());
    if (!more) return grammar_failure_to_error(Step::Incomplete, {}, buffer.end());
  }
  if (!selects(requested, first.type)) {
    if (passed_over != nullptr) passed_over->push_back(first.type);
    return ScannedObject{std::nullopt, unlisted_is_nameless(buffer)};
  }

  VANTOR_TRY(HeaderRecords header_records, read_header_records(buffer, HeaderMode::Scan));
  std::vector<GocadRecord>& records = header_records.records;
  inherit_zpositive(records, object.group_zpositive);

  const bool mesh = is_mesh_type(first.type);
  MeshPropertyHeader mesh_properties;
  std::vector<GridPropertyHeader> grid_properties;
  GocadGeomInfo info(first.type);
  RegionList regions;
  std::optional<HeaderStrings> header_strings;
  for (const GocadRecord& record : records) {
    if (mesh) {
      VANTOR_TRY_VOID(mesh_properties.add(record));
    } else if (first.type != GocadType::Well) {  // a well's curves are not converted
      VANTOR_TRY_VOID(collect_grid_property(record, grid_properties));
    }
    VANTOR_TRY_VOID(info.apply(record, kAnyZ));
    VANTOR_TRY_VOID(collect_region(record, regions));
    VANTOR_TRY_VOID(collect_header_strings(record, header_strings));
  }

  ObjectHeader header;
  VANTOR_TRY(header.colour, header_colour(records, first.type));
  if (!header.colour && object.group_colour) {
    // The group's colour is a default for members: a bad one is passed over, not fatal.
    Result<vantor::geometry::Color> group_colour = parse_color(*object.group_colour);
    if (group_colour) {
      header.colour = *group_colour;
    } else {
      VANTOR_WARN("orvela_parsers::gocad", "Group colour of "
                                               << object_label(info.name, range.start_offset)
                                               << " not used: " << group_colour.error().display());
    }
  }
  for (const GocadRecord& record : records) {
    if (record.kind != RecordKind::PropertyMap || record.text != "HEADER") continue;
    for (const auto& [key, value] : record.map) {
      if (is_colour_key(key)) continue;
      if (auto error = helper::utf8_error(key)) return ErrorReport::message(*error);
      if (auto error = helper::utf8_error(value)) return ErrorReport::message(*error);
      header.metadata.emplace_back(vantor::geometry::PropertyName::free(key),
                                   vantor::geometry::MetadataValue(value));
    }
    break;
  }

  if (mesh) {
    VANTOR_TRY(header.properties, mesh_properties.finish());
  } else if (first.type == GocadType::Well) {
    // no properties
  } else if (first.type == GocadType::SGrid) {
    if (!info.prop_alignment) {
      return ErrorReport::message(
          "SGrid header file should contain PROP_ALIGNMENT but it was not found.");
    }
    header.properties = grid_property_declarations(grid_properties, *info.prop_alignment);
  } else {
    if (first.type == GocadType::Voxet && ascii_data_file(records)) {
      mark_ascii_data_columns(grid_properties);
    }
    header.properties =
        grid_property_declarations(grid_properties, vantor::geometry::PropertyAlignment::Points);
  }
  VANTOR_TRY(header.region_colours, build_region_colour_table(header_strings, regions, info.name));
  header.property_styles = property_styles(records, object_label(info.name, range.start_offset));
  header.painted_variable = painted_variable(records);
  header.name = info.name;
  header.start_offset = range.start_offset;
  header.end_offset = range.end_offset;
  header.group_zpositive = object.group_zpositive;
  header.gocad_type = first.type;
  header.requested_kind = requested_kind_of(first.type);
  const bool nameless = header.name.empty();
  return ScannedObject{std::move(header), nameless};
}

// The n-th nameless object of a file (from 1) is named `stem`, `{stem}_{n}` after the first.
void name_nameless(ObjectHeader& header, const std::string& stem, std::size_t n) {
  header.name = n == 1 ? stem : stem + '_' + std::to_string(n);
  if (header.region_colours) header.region_colours->key += header.name;
}

}  // namespace

Result<ObjectHeaderList> read_object_headers(const std::filesystem::path& dir,
                                             std::string_view file_name, RequestedKind requested,
                                             std::vector<GocadType>* passed_over) {
  VANTOR_TRY(std::filesystem::path path, checked_path(dir, file_name));
  std::vector<ObjectRange> ranges;
  {
    VANTOR_TRY(ParseBuffer buffer, ParseBuffer::open(path, std::nullopt));
    ObjectRangeFinder finder;
    while (true) {
      buffer.consume_to(buffer.end());
      const std::uint64_t before = buffer.bytes_read();
      VANTOR_TRY(bool more, buffer.refill());
      if (!more) break;
      // The line feed the buffer adds at the very end is not part of the file.
      if (buffer.bytes_read() == before) break;
      finder.feed(buffer.begin(), buffer.data().size());
    }
    VANTOR_TRY(ranges, finder.finish());
  }
  const std::string stem = std::filesystem::path(file_name).stem().string();
  std::size_t nameless = 0;
  ObjectHeaderList headers;
  for (const ObjectRange& range : ranges) {
    VANTOR_TRY(ParseBuffer buffer, ParseBuffer::open(path, range.bytes));
    VANTOR_TRY(ScannedObject scanned, scan_object(buffer, range, requested, passed_over));
    if (scanned.nameless) ++nameless;
    if (!scanned.header) continue;
    if (scanned.nameless) name_nameless(*scanned.header, stem, nameless);
    headers.push_back(std::move(*scanned.header));
  }
  return headers;
}

Result<ObjectHeaderList> read_object_headers(std::string_view text, RequestedKind requested) {
  ObjectRangeFinder finder;
  finder.feed(text.data(), text.size());
  VANTOR_TRY(std::vector<ObjectRange> ranges, finder.finish());
  ObjectHeaderList headers;
  for (const ObjectRange& range : ranges) {
    const std::uint64_t start = range.bytes.start_offset;
    const std::uint64_t end = std::min<std::uint64_t>(range.bytes.end_offset, text.size());
    ParseBuffer buffer = ParseBuffer::from_memory(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    VANTOR_TRY(ScannedObject scanned, scan_object(buffer, range, requested, nullptr));
    if (scanned.header) headers.push_back(std::move(*scanned.header));
  }
  return headers;
}

}  // namespace vantor::parsers::gocad
