/*
 * The POSIX side of the driver: finding this machine's IPv4 address, running a program silently,
 * and replacing a file in one step. The address comes from the interface of the best default
 * route, looked up among the system's interface addresses. A child's output goes into two pipes
 * that are emptied until they close, and only then is its exit status collected. System failures
 * become ErrorReports, except in the address lookup, which answers nullopt.
 */
#include "platform.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

extern char** environ;

namespace vantor::platform {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

namespace {

// Takes the code as an argument because the posix_spawn family returns its error instead of
// setting errno.
ErrorReport errno_error(int error) {
  return ErrorReport::io(std::error_code(error, std::system_category()));
}

// Splits the next whitespace-separated field off the front of `line`.
std::string_view next_field(std::string_view& line) {
  // A line with nothing left gives an empty field, so a row that is too short yields empty fields,
  // which fail to parse later.
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// The whole of `text` as a number in `base`; nullopt for anything else.
std::optional<std::uint32_t> parse_u32(std::string_view text, int base) {
  // from_chars takes neither a sign nor a "0x" prefix here. Empty text and overflow come back in
  // ec; trailing characters, as in "12x", show as an end before the last one.
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}

  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  ~Descriptor() { reset(); }

  int get() const { return fd_; }

  void adopt(int fd) {
    reset();
    fd_ = fd;
  }

  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Closes and reports the error of close, which can carry a delayed write error.
  int close() {
    // Given up before closing, so the destructor does not close the same number again, even when
    // close reports an error.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A pipe whose ends are closed on exec, so the child keeps only the copies it is given.
Result<void> make_pipe(Descriptor& read_end, Descriptor& write_end) {
  int fds[2];
  if (::pipe(fds) != 0) return errno_error(errno);
  // Both ends get an owner before fcntl can fail, so an early return closes them.
  read_end.adopt(fds[0]);
  write_end.adopt(fds[1]);
  for (int fd : fds) {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return errno_error(errno);
  }
  return {};
}

// Reads both pipes until both are closed by the child, throwing away what arrives, so the
// child can never block on a full pipe.
void drain(Descriptor& out, Descriptor& err) {
  pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  Descriptor* owners[2] = {&out, &err};
  char buffer[65536];
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a hang-up may arrive alone, and the read then
      // returns 0, which marks the end of that pipe.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) continue;
      owners[i]->reset();
      fds[i].fd = -1;  // poll skips negative descriptors
      --open;
    }
  }
}

// While it lives, Ctrl-C and Ctrl-\\ do not end this process, as with system(): they are meant
// for the child (the server), which stops, and the wait then ends normally.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};

    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_int_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
  }

  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

  // Puts back the saved actions rather than the default ones, so a handler or an ignore set
  // earlier survives.
  ~InterruptsIgnored() {
    ::sigaction(SIGINT, &saved_int_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
  }

 private:
  struct sigaction saved_int_ {};

  struct sigaction saved_quit_ {};
};

}  // namespace

// Picks the interface whose row has destination and mask 0, the up flag and the lowest metric.
// With flags 0003 the up bit is set; of two such rows with metrics 600 and 100 the second wins,
// and on a tie the earlier row stays. Rows that do not parse are passed over.
std::optional<std::string> default_route_interface(std::string_view route_table) {
  std::optional<std::string> best;
  std::uint32_t best_metric = std::numeric_limits<std::uint32_t>::max();
  bool header = true;
  while (!route_table.empty()) {
    const std::size_t end = std::min(route_table.find('\n'), route_table.size());
    std::string_view line = route_table.substr(0, end);
    // Clamped because the last line may lack its newline, where end + 1 would go past the text.
    route_table.remove_prefix(std::min(end + 1, route_table.size()));
    if (header) {  // "Iface Destination Gateway Flags RefCnt Use Metric Mask ..."
      header = false;
      continue;
    }
    std::string_view fields[8];
    for (std::string_view& field : fields) field = next_field(line);
    const auto destination = parse_u32(fields[1], 16);
    const auto flags = parse_u32(fields[3], 16);
    const auto metric = parse_u32(fields[6], 10);
    const auto mask = parse_u32(fields[7], 16);
    constexpr std::uint32_t kRouteUp = 0x1;
    if (fields[0].empty() || !destination || !flags || !metric || !mask) continue;
    if (*destination != 0 || *mask != 0 || (*flags & kRouteUp) == 0) continue;
    // Testing best as well lets a route with the largest possible metric be chosen when it is the
    // only one.
    if (!best || *metric < best_metric) {
      best = std::string(fields[0]);
      best_metric = *metric;
    }
  }
  return best;
}

std::optional<std::string> own_ipv4_address() {
  std::ifstream route_file("/proc/net/route");
  if (!route_file) return std::nullopt;
  std::ostringstream table;
  table << route_file.rdbuf();
  const std::optional<std::string> interface = default_route_interface(table.view());
  if (!interface) return std::nullopt;

  ifaddrs* addresses = nullptr;
  if (::getifaddrs(&addresses) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (const ifaddrs* a = addresses; a != nullptr && !found; a = a->ifa_next) {
    // An interface can be listed several times, once per address, and an entry may have no address
    // at all. The first IPv4 entry of the chosen interface is taken.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if (*interface != a->ifa_name) continue;
    char text[INET_ADDRSTRLEN];
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) found = text;
  }
  ::freeifaddrs(addresses);
  return found;
}

// Returns the child's exit code, or an error when it could not be started or waited for. The
// program is searched in PATH and reads its input from /dev/null.
Result<int> run_discarding_output(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  Descriptor out_read, out_write, err_read, err_write;
  VANTOR_TRY_VOID(make_pipe(out_read, out_write));
  VANTOR_TRY_VOID(make_pipe(err_read, err_write));

  posix_spawn_file_actions_t actions;
  if (const int rc = ::posix_spawn_file_actions_init(&actions); rc != 0) return errno_error(rc);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);

  std::vector<char*> argv;
  // The pointers borrow from program and arguments, which outlive the spawn. By convention the
  // first entry is the program itself, and a null pointer ends the list.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child gets the default action for the signals this process ignores while it waits.
  posix_spawnattr_t attributes;
  if (const int rc = ::posix_spawnattr_init(&attributes); rc != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return errno_error(rc);
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // Set before the spawn, so there is no moment when the child runs and Ctrl-C would still end
  // this process. It lasts until the function returns.
  const InterruptsIgnored interrupts_ignored;
  pid_t pid = 0;
  // posix_spawnp reports a failed exec (no such program, not executable) as its result.
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  // The parent's copies of the write ends must go before draining: while they are open the pipes
  // never report their end, and drain would wait forever.
  out_write.reset();
  err_write.reset();
  if (rc != 0) return errno_error(rc);

  drain(out_read, err_read);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno_error(errno);
  }
  // Follows the shell convention: a child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Writes a temporary file and renames it over the target, so a reader sees either the old contents
// or the new, not a part of them. After a failure here the target is still the old file.
Result<void> replace_file(const std::filesystem::path& target, std::string_view contents) {
  std::filesystem::path temporary = target;
  // Placed in the target's own folder, as rename does not work across file systems. For "a.txt"
  // and process 42 the name is ".a.txt.42.tmp", so two processes do not share one.
  temporary.replace_filename("." + target.filename().native() + "." + std::to_string(::getpid()) +
                             ".tmp");
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) return errno_error(errno);
  // The error comes in by value, because closing and unlinking may overwrite errno.
  const auto fail = [&](int error) {
    file.reset();
    ::unlink(temporary.c_str());
    return errno_error(error);
  };
  while (!contents.empty()) {
    const ssize_t n = ::write(file.get(), contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write may take only part: of 10 bytes with 4 accepted, the next round sends the other 6.
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  // Flushed and closed before the rename, so that a late write error is noticed while the target
  // is still untouched.
  if (::fsync(file.get()) != 0) return fail(errno);
  if (const int error = file.close(); error != 0) return fail(error);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace vantor::platform
