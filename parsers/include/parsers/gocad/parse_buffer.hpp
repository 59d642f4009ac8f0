#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "helper/file_descriptor.hpp"
#include "helper/result.hpp"

namespace vantor::parsers::gocad {

// A byte range [start_offset, end_offset) of a file, as the header scan finds objects.
struct ByteRange {
  std::uint64_t start_offset = 0;
  std::uint64_t end_offset = 0;
};

// The bounded parse buffer: the unparsed remainder of the input followed by newly read bytes,
// never more than `capacity` bytes. Input comes from a file (optionally limited to a byte
// range) or from memory; both go through the same refill path.
//
// When the input is exhausted and the remainder does not end with a line feed, one line feed
// is appended, so a last line without a line end (common in real files) still reads as a line.
class ParseBuffer {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  // Opens `path` for reading, positioned at the range start and limited to its length.
  // Fails with the I/O error.
  static helper::Result<ParseBuffer> open(const std::filesystem::path& path,
                                          std::optional<ByteRange> range,
                                          std::size_t capacity = kDefaultCapacity);

  // Reads from `text`, which must outlive the buffer.
  static ParseBuffer from_memory(std::string_view text, std::size_t capacity = kDefaultCapacity);

  ParseBuffer(ParseBuffer&&) noexcept = default;
  ParseBuffer& operator=(ParseBuffer&&) noexcept = default;

  // The unparsed bytes held now.
  std::string_view data() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

  const char* begin() const { return begin_; }

  const char* end() const { return end_; }

  // Marks everything before `p` (a pointer into data()) as parsed.
  void consume_to(const char* p) { begin_ = p; }

  // Moves the remainder to the front and reads more input. Returns false (and leaves the
  // buffer unchanged) when nothing more can come: the input is exhausted or the buffer is full.
  // Fails with the I/O error.
  helper::Result<bool> refill();

  // True when no more input will come (the final line feed is already appended).
  bool exhausted() const { return exhausted_; }

  // The most bytes the buffer holds: the longest line it can hand out.
  std::size_t capacity() const { return capacity_; }

  // True when the remainder fills the whole buffer.
  bool full() const { return static_cast<std::size_t>(end_ - begin_) >= capacity_; }

  // Bytes consumed from the input so far (including the remainder still held).
  std::uint64_t bytes_read() const { return total_read_; }

  // How many bytes the input holds, as known when it was opened (0 when unknown).
  std::uint64_t size_hint() const { return size_hint_; }

 private:
  ParseBuffer(std::size_t capacity);

  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  helper::FileDescriptor fd_;
  std::string_view memory_;
  std::uint64_t remaining_ = 0;  // bytes the source may still deliver
  std::uint64_t total_read_ = 0;
  std::uint64_t size_hint_ = 0;
  bool exhausted_ = false;
};

}  // namespace vantor::parsers::gocad
