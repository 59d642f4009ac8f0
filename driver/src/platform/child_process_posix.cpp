#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "helper/file_descriptor.hpp"

extern char** environ;

namespace vantor::platform {

namespace {

// A pipe whose ends are closed on exec, so the child keeps only the copies it is given.
helper::Result<void> make_pipe(helper::FileDescriptor& read_end,
                               helper::FileDescriptor& write_end) {
  int fds[2];
  if (::pipe(fds) != 0) return helper::errno_error(errno);
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  for (int fd : fds) {
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return helper::errno_error(errno);
  }
  return {};
}

// Reads both pipes until both are closed by the child, throwing away what arrives, so the
// child can never block on a full pipe.
void drain(helper::FileDescriptor& out, helper::FileDescriptor& err) {
  pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
  helper::FileDescriptor* owners[2] = {&out, &err};
  char buffer[65536];
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN))) continue;
      owners[i]->reset();
      fds[i].fd = -1;  // poll skips negative descriptors
      --open;
    }
  }
}

// The child that SIGTERM and SIGHUP are passed on to; 0 while there is none.
std::atomic<pid_t> g_child{0};

void pass_on_to_child(int signal_number) {
  const pid_t child = g_child.load();
  if (child > 0) ::kill(child, signal_number);
}

// While it lives, Ctrl-C and Ctrl-\\ do not end this process, as with system(): they are meant
// for the child (the server), which stops, and the wait then ends normally. SIGTERM and SIGHUP,
// which a service manager or a closing terminal sends to this process alone, are passed on to
// the child, so that stopping vantor stops its server too instead of leaving it running.
class SignalsForChild {
 public:
  SignalsForChild() {
    struct sigaction ignore {};

    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_int_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);

    struct sigaction pass_on {};

    pass_on.sa_handler = pass_on_to_child;
    sigemptyset(&pass_on.sa_mask);
    ::sigaction(SIGTERM, &pass_on, &saved_term_);
    ::sigaction(SIGHUP, &pass_on, &saved_hup_);
  }

  SignalsForChild(const SignalsForChild&) = delete;
  SignalsForChild& operator=(const SignalsForChild&) = delete;

  ~SignalsForChild() {
    g_child.store(0);
    ::sigaction(SIGINT, &saved_int_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
    ::sigaction(SIGTERM, &saved_term_, nullptr);
    ::sigaction(SIGHUP, &saved_hup_, nullptr);
  }

 private:
  struct sigaction saved_int_ {};

  struct sigaction saved_quit_ {};

  struct sigaction saved_term_ {};

  struct sigaction saved_hup_ {};
};

// Blocks SIGTERM and SIGHUP while it lives: one that arrives while the child is being started
// waits until the child is known, and is passed on then.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &stop, &saved_);
  }

  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

  ~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

  // The mask before: the child starts with it.
  const sigset_t& saved() const { return saved_; }

 private:
  sigset_t saved_;
};

}  // namespace

helper::Result<int> run_discarding_output(const std::string& program,
                                          const std::vector<std::string>& arguments) {
  helper::FileDescriptor out_read, out_write, err_read, err_write;
  VANTOR_TRY_VOID(make_pipe(out_read, out_write));
  VANTOR_TRY_VOID(make_pipe(err_read, err_write));

  posix_spawn_file_actions_t actions;
  if (const int rc = ::posix_spawn_file_actions_init(&actions); rc != 0) {
    return helper::errno_error(rc);
  }
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The child gets the default action for the signals this process ignores or passes on
  // while it waits, and the signal mask this process had before.
  posix_spawnattr_t attributes;
  if (const int rc = ::posix_spawnattr_init(&attributes); rc != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return helper::errno_error(rc);
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal_number);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const SignalsForChild signals_for_child;
  pid_t pid = 0;
  int rc = 0;
  {
    const StopSignalsHeld held;
    ::posix_spawnattr_setsigmask(&attributes, &held.saved());
    // posix_spawnp reports a failed exec (no such program, not executable) as its result.
    rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (rc == 0) g_child.store(pid);
  }
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  out_write.reset();
  err_write.reset();
  if (rc != 0) return helper::errno_error(rc);

  drain(out_read, err_read);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return helper::errno_error(errno);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

std::vector<std::string> python_command() { return {"python3"}; }

}  // namespace vantor::platform
