#pragma once

// Runs of the built vantor with one of its output streams on a pseudo-terminal (POSIX only).

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_vantor.hpp"

namespace vantor::testing {

struct TerminalSetup {
  // The descriptor that is the terminal: 1 (standard output) or 2 (standard error).
  int stream = 2;
  unsigned short columns = 120;
  // VANTOR_LOG for the run; unset when null.
  const char* log = nullptr;
  // PATH for the run; inherited when empty.
  std::filesystem::path search_path;
};

struct TerminalRun {
  int status = -1;
  // What reached the terminal, as the terminal gives it back (a CR before each LF).
  std::string terminal;
  // The other output stream, written to a file.
  std::string other;
};

// Runs the built vantor with `args` in `cwd`, standard input from /dev/null, the stream of
// `setup` on a pseudo-terminal of `setup.columns` columns, and reads until the terminal closes.
inline TerminalRun run_on_terminal(const std::vector<std::string>& args,
                                   const std::filesystem::path& cwd,
                                   const TerminalSetup& setup = {}) {
  TerminalRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  const std::string slave_name = ::ptsname(master);
  winsize size{};
  size.ws_col = setup.columns;
  size.ws_row = 24;
  ::ioctl(master, TIOCSWINSZ, &size);
  const std::filesystem::path other_file = cwd / ".vantor-other-stream";

  std::vector<std::string> argv_text{VANTOR_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    const int other = ::open(other_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (slave < 0 || other < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(setup.stream == 1 ? slave : other, 1);
    ::dup2(setup.stream == 1 ? other : slave, 2);
    if (setup.log != nullptr) {
      ::setenv("VANTOR_LOG", setup.log, 1);
    } else {
      ::unsetenv("VANTOR_LOG");
    }
    if (!setup.search_path.empty()) ::setenv("PATH", setup.search_path.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // Read until the terminal closes (EIO once the child and its descendants are gone).
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.terminal.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  int raw = 0;
  ::waitpid(child, &raw, 0);
  ::close(master);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.other = read_file(other_file);
  std::filesystem::remove(other_file);
  return run;
}

}  // namespace vantor::testing

#endif
