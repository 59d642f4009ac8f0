#include "platform/child_process.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#endif

#include <string>

#if defined(_WIN32)

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <vector>

namespace {

using vantor::platform::append_command_argument;
using vantor::platform::run_discarding_output;

TEST(ChildProcess, CommandLineArgumentsReadBackUnchanged) {
  const std::vector<std::wstring> arguments = {L"plain",        L"",
                                               L"two words",    L"tab\there",
                                               L"C:\\Models\\", L"C:\\My Models\\",
                                               L"say \"hi\"",   L"back\\\"quote",
                                               L"trailing\\\\", L"Mod\u00e8les \u6f22\u5b57"};
  std::wstring line = L"vantor.exe";
  for (const std::wstring& argument : arguments) {
    line += L' ';
    append_command_argument(line, argument);
  }
  int count = 0;
  wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  std::vector<std::wstring> back(parsed + 1, parsed + count);
  ::LocalFree(parsed);
  EXPECT_EQ(back, arguments);
}

TEST(ChildProcess, WindowsProgramStatusAndMissingProgram) {
  // cmd.exe is on every Windows; its output goes to NUL.
  const auto status =
      run_discarding_output("cmd", {"/c", "echo served & echo trouble 1>&2 & exit 3"});
  ASSERT_TRUE(status) << status.error().display();
  EXPECT_EQ(*status, 3);
  EXPECT_FALSE(run_discarding_output("vantor-no-such-program", {}));
}

}  // namespace

#else

namespace {

using vantor::platform::run_discarding_output;

TEST(ChildProcess, ChildOutputIsDrainedAndItsStatusReturned) {
  // Far more than a pipe holds, on both streams: the child must not block.
  const auto status = run_discarding_output(
      "sh", {"-c", "head -c 3000000 /dev/zero; head -c 3000000 /dev/zero >&2; exit 3"});
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  // Standard input is not connected: reading meets its end at once.
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "if read line; then exit 1; fi; exit 0"}), 0);
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "kill -9 $$"}), 128 + 9);
}

TEST(ChildProcess, InterruptStopsTheChildNotTheWaitingProcess) {
  // An interrupt that reaches this process too (as Ctrl-C reaches the whole terminal group).
  EXPECT_EQ(*run_discarding_output("sh", {"-c", "kill -INT $PPID; kill -INT $$; exit 0"}), 128 + 2);
}

TEST(ChildProcess, StopSignalsToThisProcessStopTheChild) {
  // A service manager or a closing terminal signals this process alone: the child must not
  // outlive it. The child signals its parent, which passes the signal back on.
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    std::string kill = "kill -";
    kill.append(std::to_string(signal_number)).append(" $PPID; exec sleep 600");
    EXPECT_EQ(*run_discarding_output("sh", {"-c", kill}), 128 + signal_number);
  }

  // Afterwards this process handles them as before.
  struct sigaction now {};

  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(ChildProcess, ProgramThatCannotStartIsAnError) {
  const auto status = run_discarding_output("vantor-no-such-program", {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().display(), "No such file or directory");
}

}  // namespace

#endif
