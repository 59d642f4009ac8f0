#include "writers/output_file.hpp"

#include <fcntl.h>

#include <vector>

namespace vantor::writers {
namespace {

// Writes all of `bytes`; the error, if any, to keep as the file's first write error.
std::optional<helper::ErrorReport> write_out(int fd, std::string_view bytes) {
  helper::Result<void> written = helper::write_all(fd, bytes);
  if (written) return std::nullopt;
  return std::move(written).error();
}

#if defined(__MINGW32__)
// MinGW frees its emulated thread-local storage before the destructors of thread_local objects
// run, which then crash at thread exit: no pool there.
std::unique_ptr<char[]> take_buffer(std::size_t capacity) {
  return std::make_unique_for_overwrite<char[]>(capacity);
}

void give_back(std::unique_ptr<char[]>, std::size_t) {}

#else

// Freed write buffers of the default size, kept for the next file: a conversion of many small
// files would otherwise spend a good part of its time growing and trimming the heap (and
// faulting in fresh pages) for every file it opens.
constexpr std::size_t kPooledBuffers = 8;
thread_local std::vector<std::unique_ptr<char[]> > t_free_buffers;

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

#endif

}  // namespace

OutputFile::~OutputFile() {
  if (fd_.valid()) (void)close();
}

helper::Result<void> OutputFile::open(const std::string& path, bool append) {
  const int flags = append ? (O_WRONLY | O_APPEND) : (O_WRONLY | O_CREAT | O_TRUNC);
  VANTOR_TRY(fd_, helper::open_descriptor(path, flags));
  path_ = path;
  if (!buffer_) buffer_ = take_buffer(capacity_);
  used_ = 0;
  write_error_.reset();
  state_ = State::Open;
  return {};
}

void OutputFile::flush_buffer() {
  if (used_ == 0) return;
  if (!write_error_) write_error_ = write_out(fd_.get(), {buffer_.get(), used_});
  used_ = 0;
}

void OutputFile::write_large(std::string_view text) {
  flush_buffer();
  if (text.size() <= capacity_) {
    std::memcpy(buffer_.get(), text.data(), text.size());
    used_ = text.size();
    return;
  }
  if (!write_error_) write_error_ = write_out(fd_.get(), text);
}

void OutputFile::write_through(std::string_view text) {
  if (text.size() < capacity_ / 4) {
    write(text);
    return;
  }
  flush_buffer();
  if (!write_error_) write_error_ = write_out(fd_.get(), text);
}

helper::Result<void> OutputFile::status() const {
  if (write_error_) return write_error_->with_path(path_);
  return {};
}

helper::Result<void> OutputFile::close() {
  flush_buffer();
  std::optional<helper::ErrorReport> error = std::move(write_error_);
  write_error_.reset();
  if (helper::Result<void> closed = fd_.close(); !closed && !error) {
    error = std::move(closed).error();
  }
  give_back(std::move(buffer_), capacity_);
  used_ = 0;
  state_ = State::Closed;
  if (error) return std::move(*error).with_path(path_);
  return {};
}

}  // namespace vantor::writers
