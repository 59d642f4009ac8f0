#include "writers/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vantor::writers {
namespace {

vantor::helper::ErrorReport last_io_error() {
  return vantor::helper::ErrorReport::io(std::error_code(errno, std::generic_category()));
}

// Writes all of [data, data + size) or returns the error; retries short writes and EINTR.
std::optional<vantor::helper::ErrorReport> write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_io_error();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// Freed write buffers of the default size, kept for the next file: a conversion of many small
// files would otherwise spend a good part of its time growing and trimming the heap (and
// faulting in fresh pages) for every file it opens.
constexpr std::size_t kPooledBuffers = 8;
thread_local std::vector<std::unique_ptr<char[]>> t_free_buffers;

std::unique_ptr<char[]> take_buffer(std::size_t capacity) {
  if (capacity == OutputFile::kDefaultBufferBytes && !t_free_buffers.empty()) {
    std::unique_ptr<char[]> buffer = std::move(t_free_buffers.back());
    t_free_buffers.pop_back();
    return buffer;
  }
  return std::make_unique_for_overwrite<char[]>(capacity);
}

void give_back(std::unique_ptr<char[]> buffer, std::size_t capacity) {
  if (capacity == OutputFile::kDefaultBufferBytes && t_free_buffers.size() < kPooledBuffers) {
    t_free_buffers.push_back(std::move(buffer));
  }
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) (void)close();
}

vantor::helper::Result<void> OutputFile::open(const std::string& path, bool append) {
  const int flags =
      append ? (O_WRONLY | O_APPEND | O_CLOEXEC) : (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_io_error();
  fd_ = fd;
  if (!buffer_) buffer_ = take_buffer(capacity_);
  used_ = 0;
  write_error_.reset();
  state_ = State::Open;
  return {};
}

void OutputFile::flush_buffer() {
  if (used_ == 0) return;
  if (!write_error_) write_error_ = write_all(fd_, buffer_.get(), used_);
  used_ = 0;
}

void OutputFile::write_large(std::string_view text) {
  flush_buffer();
  if (text.size() <= capacity_) {
    std::memcpy(buffer_.get(), text.data(), text.size());
    used_ = text.size();
    return;
  }
  if (!write_error_) write_error_ = write_all(fd_, text.data(), text.size());
}

vantor::helper::Result<void> OutputFile::status() const {
  if (write_error_) return *write_error_;
  return {};
}

vantor::helper::Result<void> OutputFile::close() {
  flush_buffer();
  std::optional<vantor::helper::ErrorReport> error = std::move(write_error_);
  write_error_.reset();
  // Linux releases the descriptor even when close reports an error: never retry it.
  if (::close(fd_) != 0 && !error) error = last_io_error();
  fd_ = -1;
  give_back(std::move(buffer_), capacity_);
  used_ = 0;
  state_ = State::Closed;
  if (error) return *error;
  return {};
}

}  // namespace vantor::writers
