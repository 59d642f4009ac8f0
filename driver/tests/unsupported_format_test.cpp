// Until the readers are wired in, a convertible file ends the run instead of passing silently.

#include <gtest/gtest.h>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;

TEST(UnsupportedFormat, GocadFileEndsTheRun) {
  ScratchDir dir;
  vantor::testing::write_file(dir.path() / "in/Horizons/Top.ts", "GOCAD TSurf 1\n");
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Starting conversion process ...\n");
  EXPECT_EQ(result.err, "Error: \"Converting GOCAD files is not supported yet: Top.ts\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));
}

}  // namespace
