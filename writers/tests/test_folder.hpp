/*
 * Gives each test a path of its own in the temporary folder and helpers to inspect what was
 * written there. SetUp only clears the path and does not create it, so the folder is absent until
 * something writes to it.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace writers_test {

// A fresh folder per test, removed afterwards.
class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id together with suite and test name keeps test processes running in parallel
    // apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("vantor_writers_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
  }

  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string read(const std::string& name) const {
    // Binary mode keeps line ends unchanged. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

  std::filesystem::path dir_;
};

}  // namespace writers_test
