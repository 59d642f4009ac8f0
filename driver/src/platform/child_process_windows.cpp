#include "platform/child_process.hpp"

#include <windows.h>

#include "helper/native_text.hpp"

namespace vantor::platform {

void append_command_argument(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  // Backslashes count only before a quote, where they are doubled.
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

namespace {

// Ctrl-C and Ctrl-Break are meant for the child (the server), which stops, and the wait then
// ends normally. A handler, unlike ignoring them, is not inherited by the child.
BOOL WINAPI leave_to_child(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class InterruptsForChild {
 public:
  InterruptsForChild() { ::SetConsoleCtrlHandler(leave_to_child, TRUE); }

  InterruptsForChild(const InterruptsForChild&) = delete;
  InterruptsForChild& operator=(const InterruptsForChild&) = delete;

  ~InterruptsForChild() { ::SetConsoleCtrlHandler(leave_to_child, FALSE); }
};

// Closes a handle on every path out of a scope.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}

  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  ~Handle() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }

  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

helper::ErrorReport last_error() {
  return helper::ErrorReport::io(
      std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

}  // namespace

helper::Result<int> run_discarding_output(const std::string& program,
                                          const std::vector<std::string>& arguments) {
  std::wstring line;
  append_command_argument(line, helper::wide_from_utf8(program));
  for (const std::string& argument : arguments) {
    line += L' ';
    append_command_argument(line, helper::wide_from_utf8(argument));
  }

  // Standard input, output and error all on NUL: nothing to drain, nothing that can block.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const Handle null_device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                         OPEN_EXISTING, 0, nullptr));
  if (null_device.get() == INVALID_HANDLE_VALUE) return last_error();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_device.get();
  startup.hStdOutput = null_device.get();
  startup.hStdError = null_device.get();

  // The child joins a job that ends it when this process ends, however that happens: stopping
  // vantor stops its server too instead of leaving it running.
  const Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (job.get() != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  const InterruptsForChild interrupts_for_child;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line.
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                       nullptr, &startup, &process) == 0) {
    return last_error();
  }
  const Handle process_handle(process.hProcess);
  const Handle thread_handle(process.hThread);
  if (job.get() != nullptr) ::AssignProcessToJobObject(job.get(), process.hProcess);
  ::ResumeThread(process.hThread);
  if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_FAILED) return last_error();
  DWORD status = 0;
  if (::GetExitCodeProcess(process.hProcess, &status) == 0) return last_error();
  return static_cast<int>(status);
}

std::vector<std::string> python_command() {
  // The py launcher comes with the python.org installers and picks the newest Python 3;
  // without it, the python on PATH (Microsoft Store, conda, ...).
  wchar_t found[MAX_PATH];
  if (::SearchPathW(nullptr, L"py.exe", nullptr, MAX_PATH, found, nullptr) != 0) {
    return {"py", "-3"};
  }
  return {"python"};
}

}  // namespace vantor::platform
