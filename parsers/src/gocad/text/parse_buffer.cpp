#include "parsers/gocad/parse_buffer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace vantor::parsers::gocad {

ParseBuffer::ParseBuffer(std::size_t capacity)
    // One spare byte for the line feed appended at the end of the input.
    : storage_(new char[std::max<std::size_t>(capacity, 1) + 1]),
      capacity_(std::max<std::size_t>(capacity, 1)) {
  begin_ = storage_.get();
  end_ = begin_;
}

helper::Result<ParseBuffer> ParseBuffer::open(const std::filesystem::path& path,
                                              std::optional<ByteRange> range,
                                              std::size_t capacity) {
  VANTOR_TRY(helper::FileDescriptor fd, helper::open_descriptor(path, O_RDONLY));
  std::uint64_t remaining = std::numeric_limits<std::uint64_t>::max();
  if (range) {
    const std::uint64_t start = range->start_offset;
    if (::lseek(fd.get(), static_cast<off_t>(start), SEEK_SET) < 0) {
      return helper::errno_error(errno);
    }
    remaining = range->end_offset > start ? range->end_offset - start : 0;

  } else if (struct stat st{}; ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Only a hint for the buffer size: reading goes on until read() says the file ended.
    remaining = static_cast<std::uint64_t>(st.st_size) + 1;
  }

  // A short input needs no more room than itself (and the final line feed).
  if (remaining < capacity) capacity = static_cast<std::size_t>(remaining) + 1;
  ParseBuffer buffer(capacity);
  buffer.fd_ = std::move(fd);
  buffer.remaining_ = range ? remaining : std::numeric_limits<std::uint64_t>::max();
  buffer.size_hint_ = remaining == std::numeric_limits<std::uint64_t>::max() ? 0 : remaining;
  return buffer;
}

ParseBuffer ParseBuffer::from_memory(std::string_view text, std::size_t capacity) {
  // A short text needs no more room than itself (and the final line feed).
  ParseBuffer buffer(std::min(capacity, text.size() + 1));
  buffer.memory_ = text;
  buffer.remaining_ = text.size();
  buffer.size_hint_ = text.size();
  return buffer;
}

helper::Result<bool> ParseBuffer::refill() {
  if (exhausted_ || full()) return false;
  char* const base = storage_.get();
  const std::size_t kept = static_cast<std::size_t>(end_ - begin_);
  if (begin_ != base && kept > 0) std::memmove(base, begin_, kept);
  begin_ = base;
  end_ = base + kept;
  std::size_t room = capacity_ - kept;
  std::size_t added = 0;
  while (room > 0 && remaining_ > 0) {
    const std::size_t want = remaining_ < room ? static_cast<std::size_t>(remaining_) : room;
    std::size_t got = 0;
    if (fd_.valid()) {
      VANTOR_TRY(got, helper::read_some(fd_.get(), base + kept + added, want));
      if (got == 0) remaining_ = 0;
    } else {
      got = want;
      std::memcpy(base + kept + added, memory_.data() + (memory_.size() - remaining_), got);
    }
    remaining_ -= got < remaining_ ? got : remaining_;
    added += got;
    room -= got;
    // A short read from a file is fine: parse what arrived.
    if (fd_.valid() && got > 0) break;
  }
  end_ += added;
  total_read_ += added;
  if (remaining_ == 0 && added == 0) {
    exhausted_ = true;
    if (end_ != begin_ && end_[-1] != '\n') {
      *const_cast<char*>(end_) = '\n';
      ++end_;
      return true;
    }
    return false;
  }
  return true;
}

}  // namespace vantor::parsers::gocad
