/*
 * Reads a grid's side files: raw node flags, binary points, and text rows that hold a point plus
 * property values. Each reader gets a SideFile and the grid's node count, appends to the caller's
 * vectors and fails when the file has too few entries. The binary readers check the size up front
 * and share for_each_block; the text reader learns the row count only by reading, so its output
 * may already hold rows when it fails.
 */
#include "s_grid_side_files.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "helper/floats.hpp"
#include "scanner.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::Point;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

// Read blocks hold whole flag words and whole float32 and float64 points.
constexpr std::size_t kBlock = std::size_t{12} * 24 * 4096;

ErrorReport short_file(std::string_view what, const SideFile& file, std::uint64_t held,
                       std::string_view unit, std::uint64_t nodes) {
  return ErrorReport::message(std::string(what) + " " + file.label() + " holds " +
                              std::to_string(held) + " " + std::string(unit) + ", the grid has " +
                              std::to_string(nodes) + " nodes");
}

// Hands `count` elements of `size` bytes to `use(bytes, n)` block by block.
template <class Use>
Result<void> for_each_block(SideFile& file, std::uint64_t count, std::size_t size, Use&& use) {
  std::vector<std::uint8_t> block(kBlock);
  std::uint64_t left = count;
  while (left > 0) {
    // A block takes 294912 flags of 4 bytes, 98304 points of 12 or 49152 points of 24. So 100000
    // float64 points are read as 49152, 49152 and 1696.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock / size));
    VANTOR_TRY(const std::size_t got, file.read(std::span(block.data(), n * size)));
    // The callers compare sizes beforehand, but a read can still come up short; `use` never sees a
    // partly filled block.
    if (got != n * size) return ErrorReport::message("Unexpected end of " + file.label());
    use(block.data(), n);
    left -= n;
  }
  return {};
}

}  // namespace

Result<void> read_node_flags(SideFile& file, std::uint64_t node_count,
                             std::vector<std::uint8_t>& out) {
  if (file.size() % 4 != 0) return ErrorReport::message("Corrupt node flags file.");
  if (file.size() / 4 < node_count) {
    return short_file("Node flags file", file, file.size() / 4, "flags", node_count);
  }
  // Entries past node_count are left unread, and the four bytes of a flag are kept in file order.
  out.reserve(out.size() + static_cast<std::size_t>(node_count * 4));
  return for_each_block(file, node_count, 4, [&](const std::uint8_t* bytes, std::size_t n) {
    out.insert(out.end(), bytes, bytes + n * 4);
  });
}

Result<void> read_binary_points(SideFile& file, std::uint64_t node_count, bool doubles, bool keep_z,
                                std::vector<Point>& out) {
  const std::size_t size = doubles ? 24 : 12;
  if (file.size() % size != 0) return ErrorReport::message("Corrupt point file.");
  if (file.size() / size < node_count) {
    return short_file("Points file", file, file.size() / size, "points", node_count);
  }
  out.reserve(out.size() + static_cast<std::size_t>(node_count));
  // With keep_z false the third coordinate is negated: 120 becomes -120.
  const double sign = keep_z ? 1.0 : -1.0;
  return for_each_block(file, node_count, size, [&](const std::uint8_t* b, std::size_t n) {
    if (doubles) {
      for (std::size_t i = 0; i < n; ++i, b += 24) {
        out.push_back(Point{be_f64(b), be_f64(b + 8), sign * be_f64(b + 16)});
      }
    } else {
      for (std::size_t i = 0; i < n; ++i, b += 12) {
        out.push_back(Point{be_f32(b), be_f32(b + 4), sign * static_cast<double>(be_f32(b + 8))});
      }
    }
  });
}

Result<void> read_ascii_points(SideFile& file, std::uint64_t node_count,
                               const std::vector<GridPropertyHeader>& headers, bool keep_z,
                               std::vector<Point>& points,
                               std::vector<vantor::geometry::Property>& properties) {
  properties.clear();
  for (const GridPropertyHeader& header : headers) {
    vantor::geometry::Property property;
    property.name = header.name.value_or(std::string());
    property.alignment = vantor::geometry::PropertyAlignment::Points;
    property.values = vantor::geometry::PropertyValues(vantor::geometry::PropertyType::Float32);
    properties.push_back(std::move(property));
  }
  std::vector<vantor::geometry::Float32Column*> columns;
  // Pointers are taken only once the vector has its final size, as a later push_back could move
  // the properties and leave them dangling.
  for (auto& property : properties) {
    columns.push_back(std::get_if<vantor::geometry::Float32Column>(&property.values.column()));
  }
  // With two property headers a row needs 8 numbers: 3 coordinates, 2 values and 3 more that must
  // parse but are not stored.
  const std::size_t wanted = 3 + headers.size() + 3;
  const double sign = keep_z ? 1.0 : -1.0;
  std::vector<double> row(wanted);
  std::uint64_t line_number = 0;
  std::uint64_t rows = 0;

  auto fail = [&](const std::string& what) {
    return ErrorReport::message("ASCII data file " + file.label() + ": line " +
                                std::to_string(line_number) + " " + what);
  };
  // One line without its line end.
  auto take_line = [&](std::string_view line) -> Result<void> {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    // Blank lines and lines starting with '*' are skipped but still counted, so messages give the
    // line's place in the file.
    if (first == std::string_view::npos || line[first] == '*') return {};
    if (rows == node_count)
      return fail("is beyond the grid's " + std::to_string(node_count) + " nodes");
    std::size_t k = 0;
    std::size_t at = first;
    // Stops after the wanted numbers, so further text on the line is not even parsed.
    while (k < wanted && at < line.size()) {
      const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
      if (!scan::to_f64(line.substr(at, stop - at), row[k])) {
        return fail("holds a value that is not a number");
      }
      ++k;
      at = line.find_first_not_of(" \t", stop);
      if (at == std::string_view::npos) at = line.size();
    }
    if (k < wanted) {
      return fail("holds " + std::to_string(k) + " values, " + std::to_string(wanted) +
                  " expected");
    }
    points.push_back(Point{row[0], row[1], sign * row[2]});
    for (std::size_t q = 0; q < columns.size(); ++q) {
      const double v = row[3 + q];
      const auto& no_data = headers[q].no_data_value;
      // Compared as double, before narrowing to float. A missing value still pushes an entry,
      // which keeps the columns in step with the rows.
      const bool missing = no_data && vantor::helper::floats::approx_eq(v, *no_data);
      columns[q]->push(missing ? std::nullopt : std::optional<float>(static_cast<float>(v)));
    }
    ++rows;
    return {};
  };

  std::vector<std::uint8_t> block(std::size_t{1} << 20);
  std::string carry;
  while (true) {
    VANTOR_TRY(const std::size_t got, file.read(block));
    std::string_view text(reinterpret_cast<const char*>(block.data()), got);
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = text.find('\n', start);
      if (nl == std::string_view::npos) break;
      if (carry.empty()) {
        VANTOR_TRY_VOID(take_line(text.substr(start, nl - start)));
      } else {
        // The line began in an earlier block: one block ending in "1.5 2" and the next starting
        // with "3.0" join to "1.5 23.0".
        carry.append(text.substr(start, nl - start));
        VANTOR_TRY_VOID(take_line(carry));
        carry.clear();
      }
      start = nl + 1;
    }
    carry.append(text.substr(start));
    // Bounds the memory that input without line feeds can take. The tail of one block cannot
    // exceed the limit, only a line running over several can.
    if (carry.size() > (std::size_t{1} << 20)) return fail("is longer than 1 MiB");
    // A partly filled block is taken as the end of the file.
    if (got < block.size()) break;
  }
  // The last line may come without a line feed.
  if (!carry.empty()) VANTOR_TRY_VOID(take_line(carry));
  // Surplus rows already failed in take_line, so only a shortage gets here.
  if (rows != node_count) {
    return ErrorReport::message("ASCII data file " + file.label() + " holds " +
                                std::to_string(rows) + " rows, the grid has " +
                                std::to_string(node_count) + " nodes");
  }
  return {};
}

}  // namespace vantor::parsers::gocad
