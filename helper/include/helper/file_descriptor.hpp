#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "helper/error_report.hpp"
#include "helper/result.hpp"

// File descriptors (POSIX, and the C runtime's on Windows): one owner that closes, and the loops
// that retry EINTR and short writes, so no caller writes them again.

#if defined(_WIN32)
// Windows folders hold no FIFOs, so no open can block: the flag has nothing to do there.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#endif

namespace vantor::helper {

// The I/O error of an errno value (the platform's text for it).
ErrorReport errno_error(int error);

// Owns a descriptor and closes it on every path out of a scope. Move-only.
class FileDescriptor {
 public:
  FileDescriptor() = default;

  explicit FileDescriptor(int fd) : fd_(fd) {}

  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}

  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  ~FileDescriptor() { reset(); }

  int get() const { return fd_; }

  bool valid() const { return fd_ >= 0; }

  // Gives up ownership without closing.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes the held descriptor (its error is lost) and takes `fd`.
  void reset(int fd = -1);

  // Closes and reports the error of close, which can carry a delayed write error. The
  // descriptor is released either way (it must never be closed twice).
  Result<void> close();

 private:
  int fd_ = -1;
};

// Opens `path` with open(2) `flags` (close-on-exec is added) and `mode`, retrying when a signal
// interrupts. Fails with the I/O error, naming `path`.
Result<FileDescriptor> open_descriptor(const std::filesystem::path& path, int flags,
                                       unsigned mode = 0666);

// Writes all of `bytes` to `fd`, retrying short writes and EINTR. Fails with the I/O error.
Result<void> write_all(int fd, std::string_view bytes);

// Reads up to `size` bytes into `data`, retrying EINTR; returns how many arrived (0 at the
// end). Fails with the I/O error.
Result<std::size_t> read_some(int fd, char* data, std::size_t size);

// Reads up to `size` bytes from byte `offset` of the file into `data`, retrying EINTR, whatever
// the descriptor's own position (which it may move on Windows): several threads can read one
// file at once. Returns how many arrived (0 at the end). Fails with the I/O error.
Result<std::size_t> read_at(int fd, char* data, std::size_t size, std::uint64_t offset);

// Flushes the file's data to disk (fsync). Fails with the I/O error.
Result<void> sync_descriptor(int fd);

// Flushes the folder's entry list to disk, so that a file just renamed into it survives a
// crash (nothing to do on Windows). Fails with the I/O error.
Result<void> sync_folder(const std::filesystem::path& folder);

}  // namespace vantor::helper
