/*
 * Encodes generated images as PNG and decodes them again with libpng's own reader, so the bytes
 * are judged by an independent decoder. Other cases check that empty, inconsistent and oversized
 * images are refused with an error value.
 */
#include "writers/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vantor::geometry::RampImage;
using vantor::writers::encode_png;

// The image in `bytes` decoded by libpng's reader as 8-bit RGB; width 0 when unreadable.
RampImage decoded(const std::string& bytes) {
  png_image reader{};
  // libpng's simplified API requires the version to be set before reading begins.
  reader.version = PNG_IMAGE_VERSION;
  RampImage image;
  if (!png_image_begin_read_from_memory(&reader, bytes.data(), bytes.size())) return image;
  // The format has to be chosen before the buffer is sized, because PNG_IMAGE_SIZE computes the
  // byte count from it.
  reader.format = PNG_FORMAT_RGB;
  image.rgb.resize(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr)) return {};
  // The size is filled in only after a complete read, so a failed one keeps width 0.
  image.width = reader.width;
  image.height = reader.height;
  return image;
}

RampImage pattern(std::uint32_t width, std::uint32_t height) {
  RampImage image{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The channels follow x, y and 255 - x, so swapped channels or mixed-up rows and columns
      // change the data. A width of 256 covers each byte value in the red channel.
      image.rgb.push_back(static_cast<std::uint8_t>(x));
      image.rgb.push_back(static_cast<std::uint8_t>(y * 31));
      image.rgb.push_back(static_cast<std::uint8_t>(255 - x));
    }
  }
  return image;
}

TEST(PngWriter, RoundTripsThroughLibpngReader) {
  ASSERT_TRUE(vantor::writers::png_available());
  for (const RampImage& image : {pattern(256, 8), pattern(12, 8), pattern(1, 1)}) {
    SCOPED_TRACE(image.width);
    const auto bytes = encode_png(image);
    ASSERT_TRUE(bytes) << bytes.error().display();
    ASSERT_GE(bytes->size(), 8u);
    EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const RampImage back = decoded(*bytes);
    EXPECT_EQ(back.width, image.width);
    EXPECT_EQ(back.height, image.height);
    EXPECT_EQ(back.rgb, image.rgb);
  }
}

TEST(PngWriter, RefusesImagesItCannotWrite) {
  EXPECT_FALSE(encode_png(RampImage{}));
  RampImage short_buffer = pattern(4, 2);
  // A 4 x 2 image needs 24 bytes; this leaves 23.
  short_buffer.rgb.pop_back();
  EXPECT_FALSE(encode_png(short_buffer));
  // Beyond libpng's default limit of a million columns: its error comes back as a value.
  const RampImage too_wide{2'000'000, 1, std::vector<std::uint8_t>(6'000'000, 0)};
  const auto refused = encode_png(too_wide);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display().rfind("PNG: ", 0), 0u) << refused.error().display();
}

}  // namespace
