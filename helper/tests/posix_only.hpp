#pragma once

// Tests of a POSIX feature that Windows lacks (FIFOs, signals, terminals, file permissions,
// resource limits, shell scripts as programs) stay in place and are skipped there, with the
// reason. The POSIX calls they make get stand-ins on Windows so that they still compile; being
// skipped, they never reach them.

#include <gtest/gtest.h>

#if defined(_WIN32)

#include <cerrno>

#define VANTOR_POSIX_ONLY(reason) GTEST_SKIP() << "needs POSIX: " << (reason)

inline unsigned geteuid() { return 1; }

inline int mkfifo(const wchar_t*, int) {
  errno = ENOSYS;
  return -1;
}

#else

#define VANTOR_POSIX_ONLY(reason) static_cast<void>(0)

#endif
