#pragma once

// Tests of a POSIX feature that Windows lacks (FIFOs, signals, terminals, file permissions,
// resource limits, shell scripts as programs) stay in place and are skipped there, with the
// reason. The POSIX calls they make get stand-ins on Windows so that they still compile; being
// skipped, they never reach them. mkdtemp, which test folders use, gets a working Windows form.

#include <gtest/gtest.h>

#if defined(_WIN32)

#include <process.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#define VANTOR_POSIX_ONLY(reason) GTEST_SKIP() << "needs POSIX: " << (reason)

// Replaces the trailing "XXXXXX" of `pattern` and makes that folder, as POSIX mkdtemp.
inline char* mkdtemp(char* pattern) {
  static unsigned counter = 0;
  const std::size_t length = std::strlen(pattern);
  if (length < 6) return nullptr;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned value = static_cast<unsigned>(::_getpid()) * 7919u + counter++;
    for (std::size_t i = length - 6; i < length; ++i, value /= 36) {
      pattern[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36];
    }
    std::error_code ec;
    if (std::filesystem::create_directory(pattern, ec)) return pattern;
  }
  return nullptr;
}

inline unsigned geteuid() { return 1; }

inline int mkfifo(const wchar_t*, int) {
  errno = ENOSYS;
  return -1;
}

#else

#define VANTOR_POSIX_ONLY(reason) static_cast<void>(0)

#endif
