#include "helper/file_descriptor.hpp"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "descriptor_calls.hpp"

namespace vantor::helper {

Result<FileDescriptor> open_descriptor(const std::filesystem::path& path, int flags,
                                       unsigned mode) {
  // Binary mode: the bytes written are the bytes on disk (no CR before each LF), as on Linux.
  // Wide path: names in any script. Not inherited by child processes, as close-on-exec.
  const int permission = (mode & 0200) != 0 ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
  const int fd = ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, permission);
  if (fd < 0) return errno_error(errno).with_path(path);
  return FileDescriptor(fd);
}

namespace {

// The C runtime takes an unsigned int count: at most 1 GiB a call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

namespace os {

long long write_once(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min(size, kMaxChunk)));
}

long long read_once(int fd, char* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(std::min(size, kMaxChunk)));
}

}  // namespace os

// ReadFile at an explicit offset: the C runtime has no pread.
Result<std::size_t> read_at(int fd, char* data, std::size_t size, std::uint64_t offset) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return errno_error(EBADF);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min(size, kMaxChunk));
  if (::ReadFile(handle, data, wanted, &got, &at)) return std::size_t{got};
  const DWORD error = ::GetLastError();
  if (error == ERROR_HANDLE_EOF) return std::size_t{0};
  return ErrorReport::io(std::error_code(static_cast<int>(error), std::system_category()));
}

Result<void> sync_descriptor(int fd) {
  if (::_commit(fd) != 0) return errno_error(errno);
  return {};
}

// NTFS journals its folder entries itself; Windows offers no flush of a folder to callers
// without backup rights.
Result<void> sync_folder(const std::filesystem::path&) { return {}; }

}  // namespace vantor::helper
