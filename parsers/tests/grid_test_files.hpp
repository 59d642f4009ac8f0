/*
 * Builds big-endian byte strings for grid side files and gives each test a folder to write them
 * in. A test derives from the fixture, writes its side files and then parses GOCAD text held in
 * memory, with the folder handed over as the place where the named files are found. Because the
 * folder is made in SetUp and removed in TearDown, nothing passes from one test to the next.
 */
#pragma once

// Side files for grid reader tests: big-endian values written into a fresh folder per test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parsers/gocad/parse_gocad.hpp"

namespace grid_test {

// Big-endian bytes of the values, in order.
inline std::string be_floats(const std::vector<float>& values) {
  std::string bytes;
  for (float f : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    // Shifting the copied bits gives the same bytes on any host byte order. 1.5 has the bits
    // 3FC00000 and becomes 3F C0 00 00.
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>(bits >> s));
  }
  return bytes;
}

inline std::string be_doubles(const std::vector<double>& values) {
  std::string bytes;
  for (double d : values) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    // Eight bytes per value, from bit 56 down, so the sign and exponent come first.
    for (int s = 56; s >= 0; s -= 8) bytes.push_back(static_cast<char>(bits >> s));
  }
  return bytes;
}

inline std::string be_words(const std::vector<std::uint32_t>& values) {
  std::string bytes;
  for (std::uint32_t w : values) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<char>(w >> s));
  }
  return bytes;
}

// A fresh folder per test, removed afterwards; parses GOCAD text against it.
class GridFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep processes that run side by side out of each other's
    // folders. A leftover folder of the same name is removed first, so old files cannot satisfy a
    // test.
    dir_ = std::filesystem::temp_directory_path() /
           ("vantor_grids_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  vantor::helper::Result<vantor::parsers::FileGeometries> parse(const std::string& text) const {
    return vantor::parsers::gocad::parse_gocad(text, {}, std::nullopt, dir_);
  }

  // Success gives "ok", so a test can compare one string whether it expects an error or none.
  std::string error_of(const std::string& text) const {
    auto result = parse(text);
    return result ? std::string("ok") : result.error().display();
  }

  std::filesystem::path dir_;
};

}  // namespace grid_test
