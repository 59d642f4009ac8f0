/*
 * Opens property side files and loads their big-endian values into typed columns.
 * read_property_file opens the file through open_property_file and open_values_file and hands it
 * to read_property_values, which checks the size, allocates the column and fills it block by
 * block. check_property_file shares the opening and the size check but stops there. The block
 * loops depend on each read continuing where the previous one ended, so the file must be at its
 * first value when they start.
 */
#include "grid/property_files.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "helper/floats.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::PropertyType;
using vantor::helper::ErrorReport;

// Fails when `file` holds fewer than `count` values of `size` bytes.
vantor::helper::Result<void> check_value_count(const SideFile& file, std::size_t size,
                                               std::size_t count) {
  // The division drops a trailing partial value: 10 bytes of 4-byte values count as 2.
  const std::uint64_t in_file = file.size() / size;
  if (in_file >= count) return {};
  return ErrorReport::message("Failed to read property: " + file.label() + " holds " +
                              std::to_string(in_file) + " values, " + std::to_string(count) +
                              " expected");
}

vantor::helper::Result<SideFile> open_property_file(const SideFileFolder& dir,
                                                    const GridPropertyHeader& header) {
  return open_values_file(dir, header.file.value_or(std::string()), header.offset.value_or(0));
}

}  // namespace

vantor::helper::Result<SideFile> open_values_file(const SideFileFolder& dir, std::string_view name,
                                                  std::int64_t offset) {
  // The largest 64-bit offset stands in for a negative one, so both kinds of bad offset fail in
  // the same way inside SideFile::open.
  auto file = offset < 0 ? SideFile::open(dir, name, ~std::uint64_t{0})
                         : SideFile::open(dir, name, static_cast<std::uint64_t>(offset));
  if (!file) {
    // Passed on unchanged so that callers can still recognise this kind of error; the others
    // become a plain message with the path.
    if (file.error().is(ParserError::Kind::SideFileOutsideInput)) return std::move(file).error();
    return ErrorReport::message("Failed to open file: " + (dir.dir / name).string());
  }
  return file;
}

vantor::helper::Result<vantor::geometry::Property> read_property_values(
    SideFile& file, const GridPropertyHeader& header, std::optional<std::size_t> count,
    vantor::geometry::PropertyAlignment alignment) {
  const bool shorts = header.is_categorical_short();
  // Bytes per value in the file, not in the column: shorts take 2 bytes here but widen to 64 bits
  // in memory.
  const std::size_t size = shorts ? 2 : 4;
  vantor::geometry::Property property;
  property.alignment = alignment;
  property.name = header.name.value_or(std::string());
  property.values =
      vantor::geometry::PropertyValues(shorts ? PropertyType::Int64 : PropertyType::Float32);
  // Just one of the two pointers is non-null, according to the type chosen above. The branches
  // below test the same `shorts` flag, so each uses the pointer that is set.
  auto* ints = std::get_if<vantor::geometry::Int64Column>(&property.values.column());
  auto* floats = std::get_if<vantor::geometry::Float32Column>(&property.values.column());
  // Has to come before append_present: a header that declares far more values than the file holds
  // fails here, before memory is taken for them.
  if (count) VANTOR_TRY_VOID(check_value_count(file, size, *count));
  const std::uint64_t in_file = file.size() / size;
  const std::uint64_t wanted = count ? *count : in_file;
  // Without a count the file must divide evenly into values, so 10 bytes of 4-byte values fail.
  // With a count, surplus bytes are ignored.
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
    // 65536 bytes, that is 32768 values per read.
    std::vector<std::uint8_t> block(std::size_t{1} << 16);
    for (std::size_t done = 0; done < total;) {
      const std::size_t n = std::min(total - done, block.size() / 2);
      VANTOR_TRY(const std::size_t got, file.read(std::span(block.data(), n * 2)));
      if (got != n * 2) return ErrorReport::message("Failed to read property");
      for (std::size_t i = 0; i < n; ++i) {
        // The cast restores the sign: bytes FF FE are read as 65534 and become -2.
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
  // 65536 floats, or 256 KiB per step.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min(total - done, kStep);
    // The raw bytes land in the very memory of the floats they will become. Decoding in place
    // works because be_f32 has taken in the four bytes of a value before the result overwrites
    // them, and no other value shares them.
    auto* bytes = reinterpret_cast<std::uint8_t*>(out + done);
    VANTOR_TRY(const std::size_t got, file.read(std::span(bytes, n * 4)));
    if (got != n * 4) return ErrorReport::message("Failed to read property");
    if (!header.no_data_value) {
      for (std::size_t i = 0; i < n; ++i) out[done + i] = be_f32(bytes + i * 4);
    } else {
      // A branch-free first look for values near the no-data value; only a step that holds
      // one is looked at again value by value.
      const double no_data = *header.no_data_value;
      // Only a coarse filter for the whole step. With a no-data value of -999, a -998.5 sets it
      // too, and is_missing then decides value by value.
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
  // The element sizes must match those in read_property_values, or a file could pass here and fail
  // when it is read.
  return check_value_count(file, header.is_categorical_short() ? 2 : 4, count);
}

}  // namespace vantor::parsers::gocad
