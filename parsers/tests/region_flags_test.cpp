/*
 * Checks read_region_flags on side files held in memory: names come back ordered by region id, and
 * the data is cut or zero-filled to whole elements. bytes_of builds both the input and the
 * expected output, so a wrong start position or a lost block shows up as a differing byte. The
 * last test pins the limits of the element size, from the refused 0 to the largest accepted one, a
 * full read block.
 */
#include "grid/region_flags.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "parsers/side_file.hpp"

namespace {

using vantor::parsers::SideFile;
using vantor::parsers::gocad::read_region_flags;

using Regions = std::vector<std::pair<std::string, std::int64_t>>;

// Byte i is first + i modulo 256, so long runs wrap. bytes_of(6, 5) gives 5 to 10, the same bytes
// that bytes_of(10) holds from position 4 on.
std::vector<std::uint8_t> bytes_of(std::size_t count, std::uint8_t first = 1) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST(RegionFlags, NamesSortedByIdStably) {
  auto file = SideFile::from_memory({});
  ASSERT_TRUE(file);
  const Regions regions = {{"five", 5}, {"one", 1}, {"three", 3}, {"other one", 1}};
  auto flags = read_region_flags(*file, regions, 0, 2);
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->names, (std::vector<std::string>{"one", "other one", "three", "five"}));
  EXPECT_TRUE(flags->data.empty());
  EXPECT_EQ(flags->esize, 2u);
}

TEST(RegionFlags, ReadsWholeElements) {
  // array_length * esize is the declared total in bytes. The result is the smaller of that and
  // what the file holds after offset, rounded up to a whole element: in the first case 20 bytes
  // are declared, 15 exist and 16 come back.
  struct Case {
    std::size_t file_size;
    std::uint64_t array_length;
    std::uint64_t esize;
    std::uint64_t offset;
    std::vector<std::uint8_t> expected;
  };

  auto padded = [](std::vector<std::uint8_t> v, std::size_t zeros) {
    v.insert(v.end(), zeros, 0);
    return v;
  };
  const Case cases[] = {
      // A short file: the 15 bytes read and one zero byte.
      {15, 10, 2, 0, padded(bytes_of(15), 1)},
      // The 6 bytes from position 4 on.
      {10, 3, 2, 4, bytes_of(6, 5)},
      // More bytes than declared: only the declared total is kept.
      {10, 2, 2, 0, bytes_of(4)},
      // An offset at the end: no element.
      {10, 3, 2, 10, {}},
      // Blocks of whole elements when 1 MiB is not a multiple of the element size.
      {3 * 1'048'575 + 2, 3'000'000, 3, 0, padded(bytes_of(3 * 1'048'575 + 2), 1)},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = bytes_of(c.file_size);
    auto file = SideFile::from_memory(bytes, c.offset);
    ASSERT_TRUE(file) << c.file_size;
    auto flags = read_region_flags(*file, Regions{}, c.array_length, c.esize);
    ASSERT_TRUE(flags) << c.file_size;
    EXPECT_EQ(flags->data.size(), c.expected.size()) << c.file_size;
    EXPECT_TRUE(flags->data == c.expected) << c.file_size;
  }
}

TEST(RegionFlags, ElementSizesThatDoNotFitABlockFail) {
  const std::vector<std::uint8_t> abc = {'a', 'b', 'c'};
  for (std::uint64_t esize : {std::uint64_t{0}, std::uint64_t{1'048'577}}) {
    auto file = SideFile::from_memory(abc);
    ASSERT_TRUE(file);
    auto flags = read_region_flags(*file, Regions{}, 1, esize);
    ASSERT_FALSE(flags);
    EXPECT_EQ(flags.error().display(), "Region flags element size " + std::to_string(esize) +
                                           " does not fit the read block of 1048576 bytes");
  }
  // An element as large as the block is still accepted; it is one byte smaller than the size
  // refused above.
  const std::vector<std::uint8_t> block(1'048'576, 'x');
  auto file = SideFile::from_memory(block);
  ASSERT_TRUE(file);
  auto one_block = read_region_flags(*file, Regions{}, 1, 1'048'576);
  ASSERT_TRUE(one_block);
  EXPECT_EQ(one_block->data.size(), 1'048'576u);
}

}  // namespace
