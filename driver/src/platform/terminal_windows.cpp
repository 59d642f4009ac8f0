#include "platform/terminal.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace vantor::platform {

namespace {

// The console behind `fd`, or nullptr when it is a file, a pipe or the NUL device (which the C
// runtime's isatty takes for a terminal).
HANDLE console_of(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

}  // namespace

void prepare_console() {
  // The bytes written are UTF-8 with LF line ends, as on Linux: the console is told so, and the
  // C runtime must not add a CR before each LF (which would also reach files and pipes).
  // The console's code page outlives this process: the one it had comes back at exit.
  static const UINT before = ::GetConsoleOutputCP();
  if (before != 0 && before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8) != 0) {
    std::atexit([] { ::SetConsoleOutputCP(before); });
  }
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool is_terminal(int fd) {
  const HANDLE console = console_of(fd);
  if (console == nullptr) return false;
  // The progress line redraws itself with VT escapes (Windows 10 and later); a console
  // without them gets no progress line rather than garbled text.
  DWORD mode = 0;
  ::GetConsoleMode(console, &mode);
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::optional<std::size_t> terminal_columns(int fd) {
  const HANDLE console = console_of(fd);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console == nullptr || ::GetConsoleScreenBufferInfo(console, &info) == 0) return std::nullopt;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return static_cast<std::size_t>(columns);
}

}  // namespace vantor::platform
