/*
 * POSIX side of the descriptor functions: opening, single reads and writes, positioned reads and
 * syncing. Opening and positioned reads retry on EINTR themselves, while write_once and read_once
 * leave that to their callers.
 */
#include "helper/file_descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor_calls.hpp"

namespace vantor::helper {

Result<FileDescriptor> open_descriptor(const std::filesystem::path& path, int flags,
                                       unsigned mode) {
  int fd;
  do {
    // O_CLOEXEC is set atomically with the open, so a child started by another thread cannot
    // inherit the descriptor.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno_error(errno).with_path(path);
  return FileDescriptor(fd);
}

namespace os {

long long write_once(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

long long read_once(int fd, char* data, std::size_t size) { return ::read(fd, data, size); }

}  // namespace os

Result<std::size_t> read_at(int fd, char* data, std::size_t size, std::uint64_t offset) {
  while (true) {
    // pread leaves the file offset alone, so concurrent readers can share one descriptor.
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return errno_error(errno);
  }
}

Result<void> sync_descriptor(int fd) {
  if (::fsync(fd) != 0) return errno_error(errno);
  return {};
}

Result<void> sync_folder(const std::filesystem::path& folder) {
  // Syncing a file does not by itself make its name durable; the folder's entries need their own
  // fsync.
  VANTOR_TRY(FileDescriptor fd, open_descriptor(folder, O_RDONLY | O_DIRECTORY));
  VANTOR_TRY_VOID(sync_descriptor(fd.get()));
  return fd.close();
}

}  // namespace vantor::helper
