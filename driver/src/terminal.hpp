#pragma once

#include <cstddef>
#include <optional>

// Questions about the terminal a standard stream is connected to (POSIX).

namespace vantor::platform {

// True when the file descriptor `fd` is a terminal.
bool is_terminal(int fd);

// The width in columns of the terminal on `fd`; nullopt when `fd` is no terminal or the
// terminal does not tell.
std::optional<std::size_t> terminal_columns(int fd);

}  // namespace vantor::platform
