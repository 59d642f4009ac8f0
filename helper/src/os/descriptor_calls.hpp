#pragma once

#include <cstddef>

// The one system call per platform under the retry loops of file_descriptor.cpp.

namespace vantor::helper::os {

// One write(2) of up to `size` bytes to `fd` (at most 1 GiB on Windows, whose C runtime takes
// an unsigned count): the bytes written, or -1 with errno set.
long long write_once(int fd, const char* data, std::size_t size);

// One read(2) of up to `size` bytes, as write_once: the bytes read (0 at the end), or -1.
long long read_once(int fd, char* data, std::size_t size);

}  // namespace vantor::helper::os
