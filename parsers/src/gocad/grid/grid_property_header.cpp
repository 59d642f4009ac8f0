/*
 * Turns the property lines of a grid header into property entries, and those into empty typed
 * columns. grid_property_headers passes the records one by one to collect_grid_property, where a
 * PROPERTY line opens an entry and later keys fill the newest one, so the records must stay in
 * file order. is_valid and is_categorical_short then tell which entries can be read and as which
 * type, and grid_property_declarations builds on both. mark_ascii_data_columns changes what they
 * lead to, so it only has an effect on declarations made after it.
 */
#include "parsers/gocad/grid_property_header.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "text/numbers.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::PropertyType;
using vantor::helper::ErrorReport;

constexpr const char* kTarget = "orvela_parsers::gocad::grid_helper";

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (scan::lower(a[i]) != scan::lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// An unset field compares unequal, so one missing key is enough to make this false. PROP_SIGNED 1,
// PROP_ESIZE 2, storage type "Short" and interpolation "BLOCK" match, as letter case is ignored.
bool GridPropertyHeader::is_categorical_short() const {
  return signed_ == 1 && esize == 2 && storage_type && equals_nocase(*storage_type, "short") &&
         interpolation_method && equals_nocase(*interpolation_method, "block");
}

bool GridPropertyHeader::is_valid() const {
  if (!name) return false;
  // A column of the ASCII table needs only its name; the size, type and format keys describe
  // binary files and are not looked at.
  if (in_ascii_data) return true;
  if (!file) return false;
  if (is_categorical_short()) return true;
  // Apart from categorical shorts, only 4-byte IEEE values are accepted. The format may be left
  // out, but if given it must be "raw".
  return esize == 4 && etype && equals_nocase(*etype, "ieee") &&
         (!format || equals_nocase(*format, "raw"));
}

vantor::helper::Result<void> collect_grid_property(const GocadRecord& record,
                                                   std::vector<GridPropertyHeader>& list) {
  // Property maps hold no property keys and are skipped; a record of another kind than these two
  // fails the whole header.
  if (record.kind == RecordKind::PropertyMap) return {};
  if (record.kind != RecordKind::PropertyEntry) {
    std::string message = "Voxet did not expect ";
    message.append(record_label(record.kind));
    VANTOR_WARN(kTarget, message);
    return ErrorReport::message(message);
  }
  const std::string& key = record.text;
  const std::vector<std::string>& v = record.values;
  if (key == "PROPERTY") {
    if (v.size() < 2) return {};
    if (!helper::is_utf8(v[1]))
      return ErrorReport::message("Could not convert property name to utf8");
    GridPropertyHeader header;
    header.name = v[1];
    VANTOR_TRACE(kTarget, "found name: " << v[1]);
    list.push_back(std::move(header));
    return {};
  }
  // Keys ahead of the first PROPERTY line have no entry to fill, and back() on an empty list would
  // be undefined.
  if (list.empty()) return {};
  GridPropertyHeader& last = list.back();
  // This key has its value in the first place, the ones below in the second. It must therefore be
  // handled before the size check, which would drop a line with one value.
  if (key == "INTERPOLATION_METHOD") {
    if (!v.empty()) last.interpolation_method = v[0];
    return {};
  }
  if (v.size() < 2) return {};
  const std::string& value = v[1];
  if (key == "PROP_FILE") {
    last.file = value;
  } else if (key == "PROP_ETYPE" || key == "PROP_TYPE") {
    last.etype = value;
  } else if (key == "PROP_FORMAT") {
    last.format = value;
  } else if (key == "PROP_STORAGE_TYPE") {
    last.storage_type = value;
  } else if (key == "PROP_OFFSET") {
    std::int64_t number = 0;
    last.offset = scan::to_i64(value, number) ? std::optional<std::int64_t>(number) : std::nullopt;
  } else if (key == "PROP_ESIZE" || key == "PROP_SIGNED") {
    std::int64_t number = 0;
    // Stays empty when the text is not an integer, which also clears a number from an earlier
    // line. Without an element size, a file-based entry is no longer valid.
    std::optional<std::int64_t> parsed;
    if (scan::to_i64(value, number)) parsed = number;
    (key == "PROP_ESIZE" ? last.esize : last.signed_) = parsed;
  } else if (key == "PROP_NO_DATA_VALUE") {
    double number = 0;
    if (!scan::to_f64(value, number)) return ErrorReport::message("Failed to parse nodata value");
    last.no_data_value = number;
  } else if (key == "PROP_ALIGNMENT") {
    if (auto error = helper::utf8_error(value)) return ErrorReport::message(*error);
    if (value == "CELLS") {
      last.cell_aligned = true;
    } else if (value == "POINTS") {
      last.cell_aligned = false;
    } else {
      return ErrorReport::message("Unexpected value for PROP_ALIGNMENT: " + value);
    }
  }
  return {};
}

vantor::helper::Result<std::vector<GridPropertyHeader>> grid_property_headers(
    const std::vector<GocadRecord>& records, bool require_one) {
  std::vector<GridPropertyHeader> list;
  for (const GocadRecord& record : records) VANTOR_TRY_VOID(collect_grid_property(record, list));
  if (require_one && list.empty()) return ErrorReport::message("No Property-Headers found");
  return list;
}

std::optional<std::string> ascii_data_file(const std::vector<GocadRecord>& records) {
  for (const GocadRecord& record : records) {
    // Entries without a value, or with one that is not UTF-8, are passed over, so a later usable
    // entry can still supply the name.
    if (record.kind != RecordKind::PropertyEntry || record.text != "ASCII_DATA_FILE") continue;
    if (!record.values.empty() && helper::is_utf8(record.values[0])) return record.values[0];
  }
  return std::nullopt;
}

void mark_ascii_data_columns(std::vector<GridPropertyHeader>& list) {
  // An entry with its own PROP_FILE is still read from that file; the rest become table columns.
  for (GridPropertyHeader& header : list) header.in_ascii_data = !header.file.has_value();
}

std::vector<vantor::geometry::Property> grid_property_declarations(
    const std::vector<GridPropertyHeader>& list, vantor::geometry::PropertyAlignment wanted) {
  const bool want_cells = wanted == vantor::geometry::PropertyAlignment::Cells;
  std::vector<vantor::geometry::Property> declarations;
  for (const GridPropertyHeader& header : list) {
    if (!header.is_valid()) continue;
    // An entry that states no alignment follows `wanted`; only a stated, different one excludes
    // it.
    if (header.cell_aligned && *header.cell_aligned != want_cells) continue;
    vantor::geometry::Property property;
    property.alignment = wanted;
    // The types agree with what read_property_values produces: Int64 for categorical shorts,
    // Float32 otherwise. Table columns are Float32 even when their keys describe a categorical
    // short.
    property.values = vantor::geometry::PropertyValues(
        header.is_categorical_short() && !header.in_ascii_data ? PropertyType::Int64
                                                               : PropertyType::Float32);
    property.name = *header.name;
    declarations.push_back(std::move(property));
  }
  return declarations;
}

}  // namespace vantor::parsers::gocad
