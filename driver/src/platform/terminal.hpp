#pragma once

#include <cstddef>
#include <optional>

// Questions about the terminal a standard stream is connected to (POSIX terminal or Windows
// console).

namespace vantor::platform {

// Sets standard output and error up for UTF-8 text with LF line ends, as the program writes
// them. Nothing to do on POSIX; on Windows, the console's output code page and binary mode.
void prepare_console();

// True when the file descriptor `fd` is a terminal that takes the progress line's escapes.
bool is_terminal(int fd);

// The width in columns of the terminal on `fd`; nullopt when `fd` is no terminal or the
// terminal does not tell.
std::optional<std::size_t> terminal_columns(int fd);

}  // namespace vantor::platform
