// Feeds arbitrary bytes to each side-file decoder, given from memory: property values (float32
// and int16), node flags, float32 and float64 points, ASCII point tables and region flags. The
// first bytes choose the reader, the node count and the offset; the rest is the file. Every
// input must end in a value or an error, never a crash, an out-of-range read or a huge
// allocation.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "grid/property_files.hpp"
#include "grid/region_flags.hpp"
#include "grid/s_grid_side_files.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/side_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantor::parsers;
  using namespace vantor::parsers::gocad;
  if (size < 4) return 0;
  const unsigned reader = data[0] % 6;
  // Node counts up to 2^24 and beyond what the bytes hold: short files must fail cleanly.
  const std::uint64_t count = std::uint64_t{data[1]} << (data[2] % 25);
  const std::uint64_t offset = data[3] % 16;
  const std::span<const std::uint8_t> bytes(data + 4, size - 4);
  auto file = SideFile::from_memory(bytes, offset);
  if (!file) return 0;

  std::vector<vantor::geometry::Point> points;
  GridPropertyHeader header;
  header.name = "p";
  header.file = "p@@";
  header.no_data_value = -99999;
  switch (reader) {
    case 0:
      (void)read_property_values(*file, header, count, vantor::geometry::PropertyAlignment::Points);
      break;
    case 1:
      header.esize = 2;
      header.signed_ = 1;
      header.storage_type = "short";
      header.interpolation_method = "block";
      (void)read_property_values(*file, header, std::nullopt,
                                 vantor::geometry::PropertyAlignment::Cells);
      break;
    case 2: {
      vantor::helper::FreshVector<std::uint8_t> flags;
      (void)read_node_flags(*file, count, flags);
      break;
    }
    case 3: {
      vantor::geometry::SGrid grid;
      (void)read_binary_points(*file, count, (data[1] & 1) != 0, (data[2] & 1) != 0, grid);
      break;
    }
    case 4: {
      std::vector<GridPropertyHeader> headers(data[3] % 3, header);
      std::vector<vantor::geometry::Property> properties;
      (void)read_ascii_points(*file, count, headers, true, points, properties);
      break;
    }
    default: {
      const std::pair<std::string, std::int64_t> regions[] = {{"a", 2}, {"b", 1}};
      (void)read_region_flags(*file, regions, count, data[1] % 8);
      break;
    }
  }
  return 0;
}
