#include "helper/file_descriptor.hpp"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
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
  // Linux releases the descriptor even when close reports an error: never retry it.
  if (::close(release()) != 0) return errno_error(errno);
  return {};
}

Result<FileDescriptor> open_descriptor(const std::filesystem::path& path, int flags,
                                       unsigned mode) {
  int fd;
#if defined(_WIN32)
  // Binary mode: the bytes written are the bytes on disk (no CR before each LF), as on Linux.
  // Wide path: names in any script. Not inherited by child processes, as close-on-exec.
  const int permission = (mode & 0200) != 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
  fd = ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, permission);
#else
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
#endif
  if (fd < 0) return errno_error(errno);
  return FileDescriptor(fd);
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
#if defined(_WIN32)
    // The C runtime takes an unsigned int count.
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = ::_write(fd, bytes.data(), chunk);
#else
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<std::size_t> read_some(int fd, char* data, std::size_t size) {
  while (true) {
#if defined(_WIN32)
    const int n = ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
#else
    const ssize_t n = ::read(fd, data, size);
#endif
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return errno_error(errno);
  }
}

Result<std::size_t> read_at(int fd, char* data, std::size_t size, std::uint64_t offset) {
#if defined(_WIN32)
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return errno_error(EBADF);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(handle, data, wanted, &got, &at)) return std::size_t{got};
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF) return std::size_t{0};
  return ErrorReport::io(std::error_code(static_cast<int>(error), std::system_category()));
#else
  while (true) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return errno_error(errno);
  }
#endif
}

Result<void> sync_descriptor(int fd) {
#if defined(_WIN32)
  if (::_commit(fd) != 0) return errno_error(errno);
#else
  if (::fsync(fd) != 0) return errno_error(errno);
#endif
  return {};
}

Result<void> sync_folder([[maybe_unused]] const std::filesystem::path& folder) {
#if defined(_WIN32)
  // NTFS journals its folder entries itself; Windows offers no flush of a folder to callers
  // without backup rights.
  return {};
#else
  VANTOR_TRY(FileDescriptor fd, open_descriptor(folder, O_RDONLY | O_DIRECTORY));
  VANTOR_TRY_VOID(sync_descriptor(fd.get()));
  return fd.close();
#endif
}

}  // namespace vantor::helper
