/*
 * Collects the parallel per-property lists of a mesh header record by record and turns them into
 * typed column declarations. add() skips records of other kinds and keys it does not know;
 * finish() fills in lists that were left out, insists on equal lengths and returns one declaration
 * per property. The filled lists stay in the object, where VertexValues reads them by reference,
 * so finish() has to run before vertices are read and the object must outlive that reader.
 */
#include "parsers/gocad/mesh_property_header.hpp"

#include <charconv>
#include <limits>

#include "helper/utf8.hpp"
#include "text/numbers.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::helper::ErrorReport;

// from_chars takes no leading '+', so it is skipped first. The whole text must be used and fit in
// 8 bits: "+3" gives 3, while "256", "-1", "3.0" and an empty text fail.
bool to_u8(std::string_view text, std::uint8_t& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && ptr == e && b != e;
}

}  // namespace

vantor::helper::Result<void> MeshPropertyHeader::add(const GocadRecord& record) {
  if (record.kind != RecordKind::PropertyEntry) return {};
  const std::string& key = record.text;
  if (key == "PROPERTIES") {
    for (const std::string& value : record.values) {
      if (!helper::is_utf8(value)) return ErrorReport::message("non-utf8 property-name found");
      names.push_back(value);
    }
  } else if (key == "ESIZES") {
    for (const std::string& value : record.values) {
      if (!helper::is_utf8(value)) return ErrorReport::message("non-utf8 property-esizes found");
      std::uint8_t size = 0;
      if (!to_u8(value, size))
        return ErrorReport::message("value after ESIZE is no unsigned integer");
      esizes.push_back(size);
    }
  } else if (key == "NO_DATA_VALUES") {
    for (const std::string& value : record.values) {
      double number = 0;
      if (!scan::to_f64(value, number)) return ErrorReport::message("Failed to parse nodata value");
      no_data_values.push_back(number);
    }
  } else if (key == "PROP_STORAGE_TYPES") {
    // A repeated line replaces the earlier flags, while the other keys append to their lists.
    integer_storage.clear();
    for (const std::string& value : record.values) {
      integer_storage.push_back(value == "Short" || value == "Long");
    }
  }
  return {};
}

vantor::helper::Result<std::vector<vantor::geometry::Property>> MeshPropertyHeader::finish() {
  const std::size_t n = names.size();
  // Hand-written files leave these lines out: one value per property, and no value that
  // means "no data" (NaN equals nothing).
  if (esizes.empty()) esizes.assign(n, 1);
  if (no_data_values.empty()) no_data_values.assign(n, std::numeric_limits<double>::quiet_NaN());
  if (esizes.size() != n || no_data_values.size() != n) {
    return ErrorReport::message("PROPERTIES, ESIZES and NO_DATA_VALUES must have same data-count!");
  }
  // Without storage types each column holds doubles. VertexValues takes its column count from this
  // list, so it needs n entries even then.
  if (integer_storage.empty()) integer_storage.assign(n, false);
  if (integer_storage.size() != n) {
    return ErrorReport::message("PROPERTIES, ESIZES and NO_DATA_VALUES must have same data-count!");
  }
  std::vector<vantor::geometry::Property> declarations;
  declarations.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    vantor::geometry::Property property;
    property.alignment = vantor::geometry::PropertyAlignment::Points;
    property.values = vantor::geometry::PropertyValues(
        integer_storage[i] ? vantor::geometry::PropertyType::Int64
                           : vantor::geometry::PropertyType::Float64);
    property.name = names[i];
    declarations.push_back(std::move(property));
  }
  return declarations;
}

}  // namespace vantor::parsers::gocad
