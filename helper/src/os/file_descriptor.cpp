#include "helper/file_descriptor.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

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

}  // namespace vantor::helper
