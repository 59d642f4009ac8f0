#pragma once

// Helpers of the end-to-end tests: a scratch folder and a run of the built binary.

#if defined(_WIN32)
#include <windows.h>

#include "platform/child_process.hpp"
#else
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vantor::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir() {
#if defined(_WIN32)
    // No mkdtemp: a name of the process and a counter, made only if it is new.
    static unsigned counter = 0;
    const std::string stem = "vantor-test-" + std::to_string(::GetCurrentProcessId()) + "-";
    do {
      path_ = fs::temp_directory_path() / (stem + std::to_string(counter++));
    } while (!fs::create_directory(path_));
#else
    std::string pattern = (fs::temp_directory_path() / "vantor-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
#endif
  }

  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` as one word for /bin/sh.
inline std::string shell_word(const std::string& text) {
  std::string word = "'";
  for (char c : text) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::optional<std::string> search_path = {};  // replaces PATH
  std::optional<int> max_open_files = {};       // lowers the limit on open file descriptors
  // Limits the size of written files (ulimit -f, in KiB); a write beyond it fails with EFBIG.
  std::optional<int> max_file_kib = {};
  // Set in the binary's environment, as "NAME=value".
  std::vector<std::string> environment = {};
};

#if defined(_WIN32)

// Runs the built vantor.exe with `args` in the folder `cwd`. Resource limits (max_open_files,
// max_file_kib) have no Windows form: tests that need them are skipped there.
inline RunResult run_vantor(const std::vector<std::string>& args, const fs::path& cwd,
                            const RunOptions& options = {}) {
  const fs::path out_file = cwd / ".vantor-stdout";
  const fs::path err_file = cwd / ".vantor-stderr";
  std::wstring line;
  platform::append_command_argument(line, fs::path(VANTOR_BINARY).wstring());
  for (const std::string& arg : args) {
    line += L' ';
    platform::append_command_argument(line, fs::path(arg).wstring());
  }

  // The child inherits this process's environment with the asked changes, undone afterwards.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  auto set = [&saved](const std::wstring& name, const std::wstring& value) {
    std::vector<wchar_t> old(32768);
    const DWORD n = ::GetEnvironmentVariableW(name.c_str(), old.data(), 32768);
    saved.emplace_back(
        name, n > 0 ? std::optional<std::wstring>(std::wstring(old.data(), n)) : std::nullopt);
    ::SetEnvironmentVariableW(name.c_str(), value.c_str());
  };
  if (options.search_path) set(L"PATH", fs::path(*options.search_path).wstring());
  for (const std::string& setting : options.environment) {
    const std::size_t equals = setting.find('=');
    set(fs::path(setting.substr(0, equals)).wstring(),
        fs::path(setting.substr(equals + 1)).wstring());
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&inherit](const fs::path& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = open(out_file, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = open(err_file, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  RunResult result;
  if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       cwd.wstring().c_str(), &startup, &process) != 0) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    result.status = static_cast<int>(status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  for (HANDLE h : {in, out, err}) ::CloseHandle(h);
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
    ::SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  }
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return result;
}

#else

// Runs the built vantor with `args` in the folder `cwd`.
inline RunResult run_vantor(const std::vector<std::string>& args, const fs::path& cwd,
                            const RunOptions& options = {}) {
  const fs::path out_file = cwd / ".vantor-stdout";
  const fs::path err_file = cwd / ".vantor-stderr";
  // Built by appending: g++ 12 at -O3 sees a false -Wrestrict in the inlined
  // `"literal" + std::string` (GCC bug 105329).
  std::string command = "cd ";
  command.append(shell_word(cwd.string())).append(" && ");
  if (options.max_open_files) {
    command.append("ulimit -n ").append(std::to_string(*options.max_open_files)).append(" && ");
  }
  if (options.max_file_kib) {
    command.append("trap '' XFSZ && ulimit -f ").append(std::to_string(*options.max_file_kib));
    command.append(" && ");
  }
  if (options.search_path) command.append("PATH=").append(shell_word(*options.search_path)) += ' ';
  for (const std::string& setting : options.environment) {
    const std::size_t equals = setting.find('=');
    command.append(setting.substr(0, equals)).append("=");
    command.append(shell_word(setting.substr(equals + 1))) += ' ';
  }
  command += shell_word(VANTOR_BINARY);
  for (const std::string& arg : args) command.append(" ").append(shell_word(arg));
  command.append(" >").append(shell_word(out_file.string()));
  command.append(" 2>").append(shell_word(err_file.string())).append(" </dev/null");
  const int raw = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return result;
}

#endif

// Feature id -> name, from the description text.
inline std::map<int, std::string> feature_ids(const std::string& description) {
  std::map<int, std::string> ids;
  const std::regex feature(
      R"re("classType":"feature","name":"([^"]*)".*?"name":"id","type":"INT","value":"(-?\d+)")re");
  for (std::sregex_iterator it(description.begin(), description.end(), feature), end; it != end;
       ++it) {
    ids[std::stoi((*it)[2])] = (*it)[1];
  }
  return ids;
}

// The end-to-end golden cases: driver/tests/golden/<case>/ (see convert_golden_test.cpp).
inline const fs::path kGoldenDir = fs::path(VANTOR_SOURCE_DIR) / "driver" / "tests" / "golden";

// The names of the golden cases, sorted.
inline std::vector<std::string> golden_cases() {
  std::vector<std::string> cases;
  if (!fs::exists(kGoldenDir)) return cases;
  for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
    if (entry.is_directory()) cases.push_back(entry.path().filename().string());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// A TSurf named Big of 3000 vertices in a strip of triangles: output of about 200 KB.
inline std::string big_surface() {
  std::string surface = "GOCAD TSurf 1\nHEADER {\nname:Big\n}\nTFACE\n";
  for (int i = 1; i <= 3000; ++i) {
    surface += "VRTX " + std::to_string(i) + " " + std::to_string(i) + ".125 2.25 3.5\n";
  }
  for (int i = 1; i + 2 <= 3000; ++i) {
    surface += "TRGL " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
               std::to_string(i + 2) + "\n";
  }
  return surface + "END\n";
}

}  // namespace vantor::testing
