#include "text/body_source.hpp"

#include <algorithm>
#include <cstring>

namespace vantor::parsers::gocad {

vantor::helper::Result<ParseBuffer> BodySource::open(ByteRange range, std::size_t capacity) const {
  if (!path.empty()) return ParseBuffer::open(path, range, capacity);
  const std::uint64_t start = std::min<std::uint64_t>(range.start_offset, text.size());
  const std::uint64_t stop = std::clamp<std::uint64_t>(range.end_offset, start, text.size());
  return ParseBuffer::from_memory(
      text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start)),
      capacity);
}

vantor::helper::Result<std::uint64_t> BodySource::line_start_from(std::uint64_t offset) const {
  if (offset == 0 || offset >= end) return std::min(offset, end);
  // Looks for the first line feed from the byte before `offset` on.
  const std::uint64_t from = offset - 1;
  VANTOR_TRY(ParseBuffer buffer, open(ByteRange{from, end}, std::size_t{1} << 16));
  std::uint64_t passed = 0;  // bytes looked at before the buffer's first byte
  while (true) {
    VANTOR_TRY(const bool more, buffer.refill());
    if (!more) return end;
    const std::string_view data = buffer.data();
    if (const void* lf = std::memchr(data.data(), '\n', data.size()); lf != nullptr) {
      const auto at = static_cast<std::uint64_t>(static_cast<const char*>(lf) - data.data());
      // A line feed the buffer added after the last byte is no line end of the input.
      return std::min(from + passed + at + 1, end);
    }
    passed += data.size();
    buffer.consume_to(buffer.end());
  }
}

}  // namespace vantor::parsers::gocad
