/*
 * Runs the built program with accepted and refused arguments and checks its exit status and both
 * output streams. A test makes its own ScratchDir and hands that path to run_vantor, so relative
 * names such as "in" and "out" are looked up there and tests share no files. Three outcomes are
 * kept apart: 0 for help and version, 2 for arguments that are refused, and 1 for a run that
 * starts and then fails.
 */
#include <gtest/gtest.h>

#include <regex>

#include "run_vantor.hpp"

namespace {

using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;

TEST(CommandLine, HelpAndVersionExitZeroOnStandardOutput) {
  ScratchDir dir;
  const auto help = run_vantor({"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* text :
       {"This CLI tool allows users to convert a given set of 3D files into a structure that is "
        "compatible with Orvela[AR]. Check out our blog for an in-depth tutorial: ",
        "-i,--input-path INPUT_PATH", "-o,--output-path OUTPUT_PATH", "--start-server",
        "TARGET_PLATFORM:{android,ios,both}=both",
        "Input folder where to look for geometries of interest",
        "Target platform for this new endpoint. By default, Android and iOS will both be "
        "supported",
        "Output path that will hold all converted files and JSON information. This folder will "
        "need to be hosted",
        "Defines if a http server should be started immediately using python. Defaults to "
        "false",
        "-k,--keep-going", "--all-gocad-extensions", "--all-objects",
        "vantor -i models -o endpoint --keep-going",
        "vantor -i models -o endpoint --all-gocad-extensions"}) {
    // A substring search leaves layout and line order free; only these pieces of wording are
    // pinned.
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  for (const char* flag : {"-V", "--version"}) {
    const auto version = run_vantor({flag}, dir.path());
    // regex_match has to consume the whole output, so an extra line fails the test. The commit
    // part is optional but needs at least seven lowercase hex digits: " (0a1b2c3)" matches, "
    // (0a1b2c)" does not.
    EXPECT_EQ(version.status, 0);
    // The commit is there when the sources are a git checkout (see cmake/Version.cmake).
    EXPECT_TRUE(std::regex_match(version.out,
                                 std::regex("vantor " VANTOR_VERSION "( \\([0-9a-f]{7,}\\))?\n")))
        << version.out;
    EXPECT_EQ(version.err, "");
  }
}

TEST(CommandLine, ArgumentErrorsExitTwoWithMessageAndUsage) {
  ScratchDir dir;

  struct Case {
    std::vector<std::string> args;
    // Searched for within standard error, so a fragment is enough where the full wording is not
    // pinned.
    std::string message;
  };

  // With no arguments both missing options must be reported in one go, input first. Platform names
  // are case-sensitive, and --start-server takes no value, so the "true" after it is left over and
  // refused.
  const Case cases[] = {
      {{}, "--input-path is required\n--output-path is required\n"},
      {{"-i", "in"}, "--output-path is required\n"},
      {{"-i", "in", "-o", "out", "--target-platform", "Android"}, "Android not in"},
      {{"-i", "in", "-o", "out", "--target-platform", "BOTH"}, "BOTH not in"},
      {{"-i", "in", "-o", "out", "--start-server", "true"}, "not expected: true"},
      {{"-i", "in", "-o", "out", "--port"}, "not expected: --port"},
      {{"-i", "in", "-o", "out", "-i", "again"}, "--input-path"},
  };
  for (const Case& c : cases) {
    const auto result = run_vantor(c.args, dir.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Usage: vantor"), std::string::npos) << result.err;
  }
  // Nothing is created before the arguments are accepted.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

TEST(CommandLine, MissingInputFolderFailsAfterCreatingApi) {
  ScratchDir dir;
  const auto result = run_vantor({"-i", "missing", "-o", "out"}, dir.path());
  // The arguments are well formed here, so the status is 1 rather than 2 and no usage text is
  // expected.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");  // no start line
  // No input file is concerned: the line after names the path as the run sees it.
  EXPECT_EQ(result.err, "Error: \"No such file or directory\"\nIn missing\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "out" / "api"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "api" / "features"));
}

TEST(CommandLine, InputThatIsAFileOrUncreatableOutputFails) {
  ScratchDir dir;
  // Serves twice: first as an input that is not a folder, then as a parent under which no output
  // folder can be made.
  vantor::testing::write_file(dir.path() / "plain", "x");
  const auto not_folder = run_vantor({"-i", "plain", "-o", "out"}, dir.path());
  EXPECT_EQ(not_folder.status, 1);
  EXPECT_EQ(not_folder.err, "Error: \"Not a directory\"\nIn plain\n");

  // The input must be valid for the second run, so that only the output path can make it fail.
  std::filesystem::create_directory(dir.path() / "in");
  const auto blocked = run_vantor({"-i", "in", "-o", "plain/out"}, dir.path());
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.out, "");
  // rfind with position 0 can only match at the start, which makes this a prefix check; the
  // system's own error text is left open.
  EXPECT_EQ(blocked.err.rfind("Error: \"", 0), 0u) << blocked.err;
}

}  // namespace
