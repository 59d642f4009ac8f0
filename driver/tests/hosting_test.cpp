// Hosting the output folder, with a stand-in python3 that records its arguments and exits.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "address_qr.hpp"
#include "posix_only.hpp"
#include "run_vantor.hpp"
#include "terminal_run.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// A python3 on `bin` that writes its arguments, one per line, to `record`, prints something
// on both streams (which must not reach the console) and exits with `status`.
void install_python(const fs::path& bin, const fs::path& record, int status) {
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '";
  script.append(record.string()).append("'\necho served\necho trouble >&2\nexit ");
  script.append(std::to_string(status)) += '\n';
  write_file(bin / "python3", script);
  fs::permissions(bin / "python3", fs::perms::owner_all);
}

TEST(Hosting, StartsTheServerOnTheOutputFolderAndWaits) {
  VANTOR_POSIX_ONLY("the stand-in python3 is a shell script");
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/A");
  const fs::path record = dir.path() / "args.txt";
  install_python(dir.path() / "bin", record, 1);  // its exit status does not matter
  const auto result = run_vantor({"-i", "in", "-o", "out dir", "--start-server"}, dir.path(),
                                 {(dir.path() / "bin").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The server is started after the description exists; the folder is one argument.
  EXPECT_TRUE(fs::exists(dir.path() / "out dir/api/features"));
  EXPECT_EQ(read_file(record), "-m\nhttp.server\n-d\nout dir\n");
  const std::regex console(
      "Starting conversion process \\.\\.\\.\n"
      "No model file found in in \\(.*\\)\n"
      "Successfully converted 0 geometries and wrote JSON file\\.\n"
      "\n"
      "Starting up server and hosting out dir \\.\\.\\.\n"
      "(Manually add \"http://[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+:8000\" to your endpoints in "
      "Orvela\\[AR\\] to access your models now\\.\n)?");
  EXPECT_TRUE(std::regex_match(result.out, console)) << result.out;
}

// With --preview the page's address follows: this machine's address, or localhost.
TEST(Hosting, NamesThePreviewPage) {
  VANTOR_POSIX_ONLY("the stand-in python3 is a shell script");
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  install_python(dir.path() / "bin", dir.path() / "args.txt", 0);
  const auto result = run_vantor({"-i", "in", "-o", "out", "--preview", "--start-server"},
                                 dir.path(), {(dir.path() / "bin").string()});
  if (result.status == 1 && result.err.find("without the preview page") != std::string::npos) {
    GTEST_SKIP() << "built without the preview page";
  }
  EXPECT_EQ(result.status, 0) << result.err;
  const std::regex lines(
      "[^]*Starting up server and hosting out \\.\\.\\.\n"
      "(Manually add \"http://([0-9.]+):8000\" to your endpoints in Orvela\\[AR\\] to access your "
      "models now\\.\n)?"
      "Open \"http://([0-9.]+|localhost):8000/preview/\" in a browser to preview the "
      "endpoint\\.\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result.out, match, lines)) << result.out;
  EXPECT_EQ(match[3], match[1].matched ? match[2].str() : "localhost");
}

TEST(Hosting, WithoutPython3TheRunFails) {
  VANTOR_POSIX_ONLY("the search path is a POSIX PATH");
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  fs::create_directories(dir.path() / "empty-bin");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--start-server"}, dir.path(),
                                 {(dir.path() / "empty-bin").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: \"Issues hosting server. Make sure python3 is available. Error message: No "
            "such file or directory\"\n");
  // The description was written before hosting was tried.
  EXPECT_EQ(read_file(dir.path() / "out/api/features"), R"({"data":[],"success":true})");
  EXPECT_NE(result.out.find("Starting up server and hosting out ...\n"), std::string::npos);
}

TEST(Hosting, NotRequestedNotStarted) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  const fs::path record = dir.path() / "args.txt";
  install_python(dir.path() / "bin", record, 0);
  const auto result =
      run_vantor({"-i", "in", "-o", "out"}, dir.path(), {(dir.path() / "bin").string()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find("hosting"), std::string::npos);
  EXPECT_FALSE(fs::exists(record));
}

#if defined(_WIN32)

TEST(Hosting, QrCodeOnATerminal) {
  GTEST_SKIP() << "needs POSIX: these runs drive vantor through a pseudo-terminal";
}

#else

// What the built vantor wrote on a pseudo-terminal `columns` wide that is its standard output
// (the terminal's CR before each LF taken out), run with `args` in `cwd` with `bin` as the search
// path.
std::string output_on_terminal(const std::vector<std::string>& args, const fs::path& cwd,
                               const fs::path& bin, unsigned short columns) {
  vantor::testing::TerminalSetup setup;
  setup.stream = 1;
  setup.columns = columns;
  setup.search_path = bin;
  vantor::testing::TerminalRun run = vantor::testing::run_on_terminal(args, cwd, setup);
  EXPECT_EQ(run.status, 0) << run.terminal;
  std::erase(run.terminal, '\r');
  return run.terminal;
}

// On a terminal the address lines are followed by the QR code of the address the phone opens
// (the preview page with --preview), or by the line that says the terminal is too narrow; a
// machine without a network interface but loopback gets the code of 127.0.0.1 and a line
// saying so.
TEST(Hosting, QrCodeOnATerminal) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  install_python(dir.path() / "bin", dir.path() / "args.txt", 0);

  struct Case {
    bool preview;
    unsigned short columns;
  };

  for (const Case c : {Case{false, 100}, Case{true, 100}, Case{true, 24}}) {
    std::vector<std::string> args{"-i", "in", "-o", "out", "--start-server"};
    if (c.preview) args.push_back("--preview");
    const std::string text = output_on_terminal(args, dir.path(), dir.path() / "bin", c.columns);
    if (text.find("without the preview page") != std::string::npos) {
      GTEST_SKIP() << "built without the preview page";
    }
    std::smatch address;
    const bool reachable = std::regex_search(text, address, std::regex("add \"http://([0-9.]+):"));
    const std::string host = reachable ? address[1].str() : "127.0.0.1";
    const std::string url = "http://" + host + (c.preview ? ":8000/preview/" : ":8000");
    const std::string last_address_line = c.preview   ? " in a browser to preview the endpoint.\n"
                                          : reachable ? " to access your models now.\n"
                                                      : "hosting out ...\n";
    const std::string expected =
        last_address_line +
        vantor::address_qr_text(url, !reachable || host.starts_with("127."), c.columns);
    EXPECT_TRUE(text.ends_with(expected)) << text;
    EXPECT_EQ(text.find("too narrow") != std::string::npos, c.columns < 30) << text;
  }
}

#endif

}  // namespace
