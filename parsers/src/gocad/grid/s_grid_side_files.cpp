/*
 * Loads the node data of an SGrid from side files into memory, either as raw flag words, as binary
 * points or as an ASCII table. The two binary readers work alike: they check the file length
 * against the node count, grow the destination at its end, and let a shared step loop fill the new
 * part, on several threads if a pool is given. Each step is decoded in place by the thread that
 * read it. The ASCII reader runs on the calling thread instead and takes one row per node,
 * building points and property columns side by side.
 */
#include "grid/s_grid_side_files.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grid/text_table.hpp"
#include "helper/floats.hpp"
#include "helper/huge_pages.hpp"
#include "helper/thread_pool.hpp"

namespace vantor::parsers::gocad {

namespace {

using vantor::geometry::Point;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

// Reads go straight into the destination in steps of this many bytes, each byte-swapped
// while it is still in the cache.
constexpr std::size_t kStep = std::size_t{24} << 15;

ErrorReport short_file(std::string_view what, const SideFile& file, std::uint64_t held,
                       std::string_view unit, std::uint64_t nodes) {
  return ErrorReport::message(std::string(what) + " " + file.label() + " holds " +
                              std::to_string(held) + " " + std::string(unit) + ", the grid has " +
                              std::to_string(nodes) + " nodes");
}

// Fills `bytes` from the file step by step, calling `decode(step_bytes)` on each step read. On
// a pool every thread takes the next step not yet taken, so each thread writes (and takes the
// page faults of) the fresh memory it fills, and a thread whose pages come slower takes fewer
// steps. Steps are taken in file order: when one fails, every step before it has been taken
// and will finish, so the failure reported, the first in file order, is the same on any pool.
template <class Decode>
Result<void> read_into(const SideFile& file, std::span<std::uint8_t> bytes,
                       vantor::helper::ThreadPool* pool, const Decode& decode) {
  // Rounds up so that a shorter last step is counted: 1,000,000 bytes give 2 steps, one of 786,432
  // bytes and one of 213,568. An empty span gives 0 steps, and the result then stays a success.
  const std::size_t steps = (bytes.size() + kStep - 1) / kStep;
  const std::size_t threads = pool == nullptr ? 1 : std::min<std::size_t>(pool->threads(), steps);
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  // Starts above every valid step index, so the first failure recorded is always accepted.
  std::size_t failed_step = steps;
  Result<void> failure;
  vantor::helper::for_each_index(pool, threads, [&](std::size_t) {
    while (true) {
      // The atomic increment gives each index to one thread only, so steps never overlap and
      // `decode` can write without a lock.
      const std::size_t k = next.fetch_add(1);
      if (k >= steps) return;
      const std::size_t at = k * kStep;
      const std::span<std::uint8_t> step = bytes.subspan(at, std::min(kStep, bytes.size() - at));
      Result<std::size_t> got = file.read_at(step, at);
      // A read that returns fewer bytes than asked counts as a failure even without an I/O error,
      // because the tail of the step would otherwise be decoded without having been filled.
      if (got && *got == step.size()) {
        decode(step);
        continue;
      }
      const std::lock_guard lock(failure_mutex);
      // Several threads can fail at once, and they reach the lock in any order. Keeping the lowest
      // index makes the report independent of that order: if step 5 reports before step 3, the
      // error of step 3 replaces it.
      if (k < failed_step) {
        failed_step = k;
        failure = got ? ErrorReport::message("Unexpected end of " + file.label())
                      : std::move(got).error();
      }
      next = steps;  // nothing after the failure is needed
      return;
    }
  });
  return failure;
}

// Byte-swaps the big-endian 32- or 64-bit words of `bytes` in place; every third one (z) is
// negated unless `keep_z`. A step holds whole points (kStep is a multiple of 24).
template <class Word, class Value>
void decode_points(std::span<std::uint8_t> bytes, bool keep_z) {
  // The word index restarts at 0 in every step, so `i % 3` names the right axis only if each step
  // begins with an x. 786,432 bytes are 32,768 points of 24 bytes or 65,536 of 12.
  static_assert(kStep % (3 * sizeof(Word)) == 0);
  std::uint8_t* p = bytes.data();
  const std::size_t words = bytes.size() / sizeof(Word);
  for (std::size_t i = 0; i < words; ++i, p += sizeof(Word)) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      if constexpr (sizeof(Word) == 4) {
        word = __builtin_bswap32(word);
      } else {
        word = __builtin_bswap64(word);
      }
    }
    // The sign is changed on the floating-point value, after the swap; until then the word's bytes
    // are not in native order on a little-endian machine.
    Value value;
    std::memcpy(&value, &word, sizeof value);
    if (!keep_z && i % 3 == 2) value = -value;
    std::memcpy(p, &value, sizeof value);
  }
}

}  // namespace

Result<void> read_node_flags(const SideFile& file, std::uint64_t node_count,
                             vantor::helper::FreshVector<std::uint8_t>& out,
                             vantor::helper::ThreadPool* pool) {
  if (file.size() % 4 != 0) return ErrorReport::message("Corrupt node flags file.");
  // Only a shortage is refused. For 10 nodes, 42 bytes are corrupt, 36 bytes are short with 9
  // flags, and 48 bytes pass with the last 8 left unread.
  if (file.size() / 4 < node_count) {
    return short_file("Node flags file", file, file.size() / 4, "flags", node_count);
  }
  // The words stay big-endian: the mesh conversion reads them in place.
  const std::size_t old_size = out.size();
  // The check above bounds `node_count * 4` by the file size, so the product cannot overflow. If
  // the read then fails, the vector keeps its new length, and the added part may be only partly
  // filled.
  out.resize(old_size + static_cast<std::size_t>(node_count * 4));
  vantor::helper::advise_huge_pages(out);
  return read_into(file, std::span(out).subspan(old_size), pool, [](std::span<std::uint8_t>) {});
}

Result<void> read_binary_points(const SideFile& file, std::uint64_t node_count, bool doubles,
                                bool keep_z, vantor::geometry::SGrid& grid,
                                vantor::helper::ThreadPool* pool) {
  const std::size_t size = doubles ? 24 : 12;
  if (file.size() % size != 0) return ErrorReport::message("Corrupt point file.");
  if (file.size() / size < node_count) {
    return short_file("Points file", file, file.size() / size, "points", node_count);
  }
  const auto count = static_cast<std::size_t>(node_count);
  if (doubles) {
    // The file bytes are laid directly over the elements, so a point must be exactly three packed
    // doubles.
    static_assert(sizeof(Point) == 24);
    const std::size_t old_size = grid.points.size();
    grid.points.resize(old_size + count);
    vantor::helper::advise_huge_pages(grid.points);
    // The span begins after the points already present; covering them would overwrite them with
    // file data.
    const std::span bytes(reinterpret_cast<std::uint8_t*>(grid.points.data() + old_size),
                          count * sizeof(Point));
    return read_into(file, bytes, pool, [keep_z](std::span<std::uint8_t> step) {
      decode_points<std::uint64_t, double>(step, keep_z);
    });
  }
  static_assert(sizeof(vantor::geometry::FloatPoint) == 12);
  const std::size_t old_size = grid.float_points.size();
  grid.float_points.resize(old_size + count);
  vantor::helper::advise_huge_pages(grid.float_points);
  const std::span bytes(reinterpret_cast<std::uint8_t*>(grid.float_points.data() + old_size),
                        count * sizeof(vantor::geometry::FloatPoint));
  return read_into(file, bytes, pool, [keep_z](std::span<std::uint8_t> step) {
    decode_points<std::uint32_t, float>(step, keep_z);
  });
}

// `properties` is replaced, while rows are appended to whatever `points` already holds.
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
  // The column pointers are collected only once `properties` has its final size, since a later
  // push_back could reallocate it and leave them dangling.
  std::vector<vantor::geometry::Float32Column*> columns;
  for (auto& property : properties) {
    columns.push_back(std::get_if<vantor::geometry::Float32Column>(&property.values.column()));
  }
  // X Y Z, the property values, then I J K: with 2 headers a row needs 8 numbers. The last three
  // must be present and numeric but are not used, so the order of the rows alone decides which
  // node each belongs to. Numbers past the eighth are ignored.
  const std::size_t wanted = 3 + headers.size() + 3;
  const double sign = keep_z ? 1.0 : -1.0;
  std::vector<double> row(wanted);
  std::uint64_t rows = 0;

  auto fail = [&](std::uint64_t line_number, const std::string& what) {
    return ErrorReport::message("ASCII data file " + file.label() + ": line " +
                                std::to_string(line_number) + " " + what);
  };
  auto take_row = [&](std::uint64_t line_number, std::string_view line) -> Result<void> {
    // Checked before parsing, so a surplus row is reported with its line number and nothing is
    // stored for it.
    if (rows == node_count) {
      return fail(line_number, "is beyond the grid's " + std::to_string(node_count) + " nodes");
    }
    const std::optional<std::size_t> k = scan_row_numbers(line, row);
    if (!k) return fail(line_number, "holds a value that is not a number");
    if (*k < wanted) {
      return fail(line_number, "holds " + std::to_string(*k) + " values, " +
                                   std::to_string(wanted) + " expected");
    }
    points.push_back(Point{row[0], row[1], sign * row[2]});
    for (std::size_t q = 0; q < columns.size(); ++q) {
      const double v = row[3 + q];
      const auto& no_data = headers[q].no_data_value;
      // The comparison uses the double as read, before it is narrowed to float. A header without a
      // no-data value never yields a missing entry.
      const bool missing = no_data && vantor::helper::floats::approx_eq(v, *no_data);
      columns[q]->push(missing ? std::nullopt : std::optional<float>(static_cast<float>(v)));
    }
    ++rows;
    return {};
  };
  VANTOR_TRY_VOID(for_each_table_row(file, take_row, [&](std::uint64_t line_number) {
    return fail(line_number, "is longer than 1 MiB");
  }));
  // Surplus rows have already failed in `take_row`, so only a table with too few rows gets here.
  if (rows != node_count) {
    return ErrorReport::message("ASCII data file " + file.label() + " holds " +
                                std::to_string(rows) + " rows, the grid has " +
                                std::to_string(node_count) + " nodes");
  }
  return {};
}

}  // namespace vantor::parsers::gocad
