#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "helper/error_report.hpp"
#include "helper/file_descriptor.hpp"
#include "helper/result.hpp"

namespace vantor::writers {

class WriterContext;

// One file a WriterContext has named. While `Open` it owns the file descriptor and a large
// write buffer; writers append through write()/reserve()+commit(). A failed write does not stop
// the writer at once: the first I/O error is kept, later output is dropped, and status() (or
// the context's close()) reports it.
class OutputFile {
 public:
  enum class State : unsigned char { Open, Closed, Failed };

  // Bytes buffered per open file before they go to the operating system in one write (1 MiB:
  // against 8 KiB it saves about a tenth of a large conversion's time in system calls).
  static constexpr std::size_t kDefaultBufferBytes = std::size_t{1} << 20;
  // The smallest buffer: reserve() must always find room for one formatted line.
  static constexpr std::size_t kMinBufferBytes = 4096;

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  State state() const { return state_; }

  // The file's own name (last path component with extension); empty for a Failed entry.
  const std::string& name() const { return name_; }

  // Appends text to the buffer (only valid while Open).
  void write(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      write_large(text);
      return;
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // Appends a large block formatted elsewhere: what is buffered is written out, then the block
  // straight from where it is, sparing a copy; a block under a quarter of the buffer is copied
  // as by write().
  void write_through(std::string_view text);

  // Room for at least `n` (at most kMinBufferBytes) bytes at the returned pointer; hand the end
  // of what was written to commit().
  char* reserve(std::size_t n) {
    if (n > capacity_ - used_) flush_buffer();
    return buffer_.get() + used_;
  }

  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // The first I/O error met while writing this file, if any, naming the file.
  helper::Result<void> status() const;

 private:
  friend class WriterContext;

  explicit OutputFile(std::size_t capacity) : capacity_(capacity) {}

  // Opens `path` for writing (created or truncated) or, with `append`, for appending to an
  // existing file. Fails with the platform's I/O error (naming the path).
  helper::Result<void> open(const std::string& path, bool append);
  // Writes the buffer out; a failure is kept as the write error and the buffer is dropped.
  void flush_buffer();
  void write_large(std::string_view text);
  // Flushes and closes the descriptor; returns the first error of this opening, naming the
  // file.
  helper::Result<void> close();

  State state_ = State::Closed;
  std::string name_;
  // As last opened: named by the errors of writing.
  std::string path_;
  helper::FileDescriptor fd_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::optional<helper::ErrorReport> write_error_;
  std::optional<helper::ErrorReport> failure_;  // why naming or creating failed
};

}  // namespace vantor::writers
