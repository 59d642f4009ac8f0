#pragma once

// Where the bytes of the object being parsed come from (a file or a text in memory), so that
// parts of its body can be read again by other threads, each through a buffer of its own.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "helper/result.hpp"
#include "parsers/gocad/parse_buffer.hpp"

namespace vantor::parsers::gocad {

struct BodySource {
  std::filesystem::path path;  // empty when the text is in memory
  std::string_view text;       // the text in memory; offsets count from its start
  std::uint64_t end = 0;       // the offset just after the object's bytes

  // A buffer over the bytes [range.start_offset, range.end_offset). Fails with the I/O error.
  vantor::helper::Result<ParseBuffer> open(ByteRange range, std::size_t capacity) const;

  // The first offset in [offset, end) at which a line starts (offset 0, or just after a line
  // feed); `end` when there is none. Fails with the I/O error.
  vantor::helper::Result<std::uint64_t> line_start_from(std::uint64_t offset) const;
};

}  // namespace vantor::parsers::gocad
