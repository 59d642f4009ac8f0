#include "parsers/gocad/grid_helper.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "helper/floats.hpp"
#include "helper/log.hpp"
#include "helper/utf8.hpp"
#include "parsers/parser_error.hpp"
#include "scanner.hpp"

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

// Fails when `file` holds fewer than `count` values of `size` bytes.
vantor::helper::Result<void> check_value_count(const SideFile& file, std::size_t size,
                                               std::size_t count) {
  const std::uint64_t in_file = file.size() / size;
  if (in_file >= count) return {};
  return ErrorReport::message("Failed to read property: " + file.label() + " holds " +
                              std::to_string(in_file) + " values, " + std::to_string(count) +
                              " expected");
}

vantor::helper::Result<SideFile> open_property_file(const SideFileFolder& dir,
                                                    const GridPropertyHeader& header) {
  const std::string name = header.file.value_or(std::string());
  const std::int64_t offset = header.offset.value_or(0);
  auto file = offset < 0 ? SideFile::open(dir, name, ~std::uint64_t{0})
                         : SideFile::open(dir, name, static_cast<std::uint64_t>(offset));
  if (!file) {
    if (file.error().is(ParserError::Kind::SideFileOutsideInput)) return std::move(file).error();
    return ErrorReport::message("Failed to open file: " + (dir.dir / name).string());
  }
  return file;
}

}  // namespace

bool GridPropertyHeader::is_categorical_short() const {
  return signed_ == 1 && esize == 2 && storage_type && equals_nocase(*storage_type, "short") &&
         interpolation_method && equals_nocase(*interpolation_method, "block");
}

bool GridPropertyHeader::is_valid() const {
  if (!name || !file) return false;
  if (is_categorical_short()) return true;
  return esize == 4 && etype && equals_nocase(*etype, "ieee") &&
         (!format || equals_nocase(*format, "raw"));
}

vantor::helper::Result<void> collect_grid_property(const GocadRecord& record,
                                                   std::vector<GridPropertyHeader>& list) {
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
  if (list.empty()) return {};
  GridPropertyHeader& last = list.back();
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

std::vector<vantor::geometry::Property> grid_property_declarations(
    const std::vector<GridPropertyHeader>& list, vantor::geometry::PropertyAlignment wanted) {
  const bool want_cells = wanted == vantor::geometry::PropertyAlignment::Cells;
  std::vector<vantor::geometry::Property> declarations;
  for (const GridPropertyHeader& header : list) {
    if (!header.is_valid()) continue;
    if (header.cell_aligned && *header.cell_aligned != want_cells) continue;
    vantor::geometry::Property property;
    property.alignment = wanted;
    property.values = vantor::geometry::PropertyValues(
        header.is_categorical_short() ? PropertyType::Int64 : PropertyType::Float32);
    property.name = *header.name;
    declarations.push_back(std::move(property));
  }
  return declarations;
}

vantor::helper::Result<vantor::geometry::Property> read_property_values(
    SideFile& file, const GridPropertyHeader& header, std::optional<std::size_t> count,
    vantor::geometry::PropertyAlignment alignment) {
  const bool shorts = header.is_categorical_short();
  const std::size_t size = shorts ? 2 : 4;
  vantor::geometry::Property property;
  property.alignment = alignment;
  property.name = header.name.value_or(std::string());
  property.values =
      vantor::geometry::PropertyValues(shorts ? PropertyType::Int64 : PropertyType::Float32);
  auto* ints = std::get_if<vantor::geometry::Int64Column>(&property.values.column());
  auto* floats = std::get_if<vantor::geometry::Float32Column>(&property.values.column());
  if (count) VANTOR_TRY_VOID(check_value_count(file, size, *count));
  const std::uint64_t in_file = file.size() / size;
  const std::uint64_t wanted = count ? *count : in_file;
  if (!count && file.size() % size != 0) return ErrorReport::message("Failed to read property");
  const auto total = static_cast<std::size_t>(wanted);

  // Most values are far from the no-data value; the tolerance test runs only near it.
  auto is_missing = [&](double value) {
    return header.no_data_value && std::abs(value - *header.no_data_value) < 1.0 &&
           vantor::helper::floats::approx_eq(value, *header.no_data_value);
  };
  if (shorts) {
    // 16-bit values widen into the column from a small block.
    std::int64_t* out = ints->append_present(total);
    std::vector<std::uint8_t> block(std::size_t{1} << 16);
    for (std::size_t done = 0; done < total;) {
      const std::size_t n = std::min(total - done, block.size() / 2);
      VANTOR_TRY(const std::size_t got, file.read(std::span(block.data(), n * 2)));
      if (got != n * 2) return ErrorReport::message("Failed to read property");
      for (std::size_t i = 0; i < n; ++i) {
        const auto value = static_cast<std::int16_t>(be_u16(block.data() + i * 2));
        out[done + i] = value;
        if (is_missing(static_cast<double>(value))) ints->set(done + i, std::nullopt);
      }
      done += n;
    }
    return property;
  }
  // 32-bit floats are read straight into the column and byte-swapped in place, a cache-sized
  // step at a time.
  float* out = floats->append_present(total);
  constexpr std::size_t kStep = std::size_t{1} << 16;
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min(total - done, kStep);
    auto* bytes = reinterpret_cast<std::uint8_t*>(out + done);
    VANTOR_TRY(const std::size_t got, file.read(std::span(bytes, n * 4)));
    if (got != n * 4) return ErrorReport::message("Failed to read property");
    if (!header.no_data_value) {
      for (std::size_t i = 0; i < n; ++i) out[done + i] = be_f32(bytes + i * 4);
    } else {
      // A branch-free first look for values near the no-data value; only a step that holds
      // one is looked at again value by value.
      const double no_data = *header.no_data_value;
      bool near = false;
      for (std::size_t i = 0; i < n; ++i) {
        const float value = be_f32(bytes + i * 4);
        out[done + i] = value;
        near |= std::abs(static_cast<double>(value) - no_data) < 1.0;
      }
      for (std::size_t i = 0; near && i < n; ++i) {
        if (is_missing(static_cast<double>(out[done + i]))) floats->set(done + i, std::nullopt);
      }
    }
    done += n;
  }
  return property;
}

vantor::helper::Result<vantor::geometry::Property> read_property_file(
    const SideFileFolder& dir, const GridPropertyHeader& header, std::optional<std::size_t> count,
    vantor::geometry::PropertyAlignment alignment) {
  VANTOR_TRY(SideFile file, open_property_file(dir, header));
  return read_property_values(file, header, count, alignment);
}

vantor::helper::Result<void> check_property_file(const SideFileFolder& dir,
                                                 const GridPropertyHeader& header,
                                                 std::size_t count) {
  VANTOR_TRY(const SideFile file, open_property_file(dir, header));
  return check_value_count(file, header.is_categorical_short() ? 2 : 4, count);
}

}  // namespace vantor::parsers::gocad
