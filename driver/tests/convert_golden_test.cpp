// End-to-end golden tests: each folder driver/tests/golden/<case>/ holds an input tree, the
// command-line arguments (args, one per line) and expected/: the whole output tree, the exit
// status and the console text. The input is copied to a scratch folder, converted with the built
// binary and every output file compared byte for byte. Cases are built so that their output does
// not depend on the order of directory listings. Run with VANTOR_UPDATE_GOLDEN=1 to rewrite
// expected/ from the current output (then review the diff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::golden_cases;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

const fs::path& kGolden = vantor::testing::kGoldenDir;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Console text with the scratch folder replaced by "<scratch>" and its lines sorted (messages for
// skipped files come in directory-listing order). Paths are written with '/' on Windows too.
std::string normalised(std::string text, const fs::path& scratch) {
  for (const std::string& form : {scratch.string(), scratch.generic_string()}) {
    for (std::size_t at; (at = text.find(form)) != std::string::npos;) {
      text.replace(at, form.size(), "<scratch>");
    }
  }
  std::vector<std::string> lines = lines_of(text);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// Relative path -> content of every file below `root`.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).generic_string()] = read_file(entry.path());
    }
  }
  return files;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputTreeMatches) {
  const fs::path case_dir = kGolden / GetParam();
  ScratchDir scratch;
  fs::copy(case_dir / "input", scratch.path() / "input", fs::copy_options::recursive);
  std::vector<std::string> args = {"-i", (scratch.path() / "input").string(), "-o",
                                   (scratch.path() / "out").string()};
  for (const std::string& line : lines_of(read_file(case_dir / "args"))) {
    if (!line.empty()) args.push_back(line);
  }
  const auto result = run_vantor(args, scratch.path());
  const std::string status = std::to_string(result.status) + "\n";
  const std::string out = normalised(result.out, scratch.path());
  const std::string err = normalised(result.err, scratch.path());
  const auto actual = tree(scratch.path() / "out");

  const fs::path expected_dir = case_dir / "expected";
  if (std::getenv("VANTOR_UPDATE_GOLDEN") != nullptr) {
    fs::remove_all(expected_dir);
    write_file(expected_dir / "status", status);
    write_file(expected_dir / "stdout", out);
    write_file(expected_dir / "stderr", err);
    for (const auto& [path, content] : actual) write_file(expected_dir / "out" / path, content);
    GTEST_SKIP() << "rewrote " << expected_dir;
  }
  EXPECT_EQ(status, read_file(expected_dir / "status")) << result.err;
  const std::string expected_out = read_file(expected_dir / "stdout");
  if (result.status == 0) {
    EXPECT_EQ(out, expected_out);
  } else {
    // A run that ends in an error has met only the files listed before the one that failed, so
    // its notices about input files depend on the listing order: each one it gives must be
    // expected, and every other line must be there.
    const std::vector<std::string> given = lines_of(out);
    std::vector<std::string> expected_lines = lines_of(expected_out);
    for (const std::string& line : given) {
      const auto found = std::find(expected_lines.begin(), expected_lines.end(), line);
      EXPECT_NE(found, expected_lines.end()) << "not expected: " << line;
      if (found != expected_lines.end()) expected_lines.erase(found);
    }
    for (const std::string& line : expected_lines) {
      EXPECT_NE(line.find("<scratch>/input/"), std::string::npos) << "missing: " << line;
    }
  }
  EXPECT_EQ(err, read_file(expected_dir / "stderr"));
  const auto expected = tree(expected_dir / "out");
  std::vector<std::string> actual_names, expected_names;
  for (const auto& [path, content] : actual) actual_names.push_back(path);
  for (const auto& [path, content] : expected) expected_names.push_back(path);
  ASSERT_EQ(actual_names, expected_names);
  for (const auto& [path, content] : expected) {
    EXPECT_EQ(actual.at(path), content) << "differs: " << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, Golden, ::testing::ValuesIn(golden_cases()),
                         [](const auto& test) { return test.param; });

}  // namespace
