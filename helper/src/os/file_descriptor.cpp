/*
 * Owns and drives file descriptors on top of the single-call layer in descriptor_calls.hpp. The
 * loops here repeat calls interrupted by a signal and turn other failures into error reports built
 * from errno.
 */
#include "helper/file_descriptor.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "descriptor_calls.hpp"

namespace vantor::helper {

ErrorReport errno_error(int error) {
  return ErrorReport::io(std::error_code(error, std::generic_category()));
}

void FileDescriptor::reset(int fd) {
  if (fd_ >= 0) (void)::close(fd_);
  fd_ = fd;
}

Result<void> FileDescriptor::close() {
  // Linux and Windows release the descriptor even when close reports an error: never retry it.
  if (::close(release()) != 0) return errno_error(errno);
  return {};
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long long n = os::write_once(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    // A write may take fewer bytes than asked; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// May return less than `size`; 0 for a non-zero `size` means the end of the file.
Result<std::size_t> read_some(int fd, char* data, std::size_t size) {
  while (true) {
    const long long n = os::read_once(fd, data, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return errno_error(errno);
  }
}

}  // namespace vantor::helper
