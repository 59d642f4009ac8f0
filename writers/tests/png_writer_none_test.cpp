/*
 * Expects a build without a PNG library to report that and refuse even a well-formed 1 x 1 image.
 */
#include <gtest/gtest.h>

#include "writers/png_writer.hpp"

namespace {

TEST(PngWriter, BuildWithoutPngLibraryRefuses) {
  EXPECT_FALSE(vantor::writers::png_available());
  vantor::geometry::RampImage image{1, 1, {0, 0, 0}};
  EXPECT_FALSE(vantor::writers::encode_png(image));
}

}  // namespace
