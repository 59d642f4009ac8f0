#include "writers/png_writer.hpp"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <vector>

namespace vantor::writers {

namespace {

using vantor::helper::ErrorReport;

// Where libpng's callbacks leave their results; plain data, so that a longjmp out of libpng
// skips no destructor.
struct PngState {
  std::string* out = nullptr;
  char message[200] = {};
};

void on_error(png_structp png, png_const_charp text) {
  auto* state = static_cast<PngState*>(png_get_error_ptr(png));
  std::strncpy(state->message, text, sizeof state->message - 1);
  png_longjmp(png, 1);
}

// Warnings (e.g. about ancillary chunks) do not concern the image we write.
void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, std::size_t size) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  bool stored = true;
  try {
    state->out->append(reinterpret_cast<const char*>(data), size);
  } catch (...) {
    stored = false;
  }
  // Outside the try block: png_error longjmps, and nothing with a destructor is live here.
  if (!stored) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// Writes the whole image; false when libpng failed (its text is in `state`). The setjmp scope
// holds no object with a destructor: libpng's errors longjmp back into it.
bool write_rows(png_structp png, png_infop info, PngState* state, png_uint_32 width,
                png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, state, on_write, on_flush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool png_available() { return true; }

vantor::helper::Result<std::string> encode_png(const vantor::geometry::RampImage& image) {
  if (image.width == 0 || image.height == 0) {
    return ErrorReport::message("PNG: an image without pixels cannot be written");
  }
  const std::size_t row_bytes = std::size_t{3} * image.width;
  if (image.rgb.size() != row_bytes * image.height) {
    return ErrorReport::message("PNG: the pixel buffer does not match the image size");
  }
  std::string out;
  PngState state;
  state.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (png == nullptr) return ErrorReport::message("PNG: the library could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return ErrorReport::message("PNG: the library could not start");
  }
  // libpng takes non-const row pointers but only reads them when writing.
  std::vector<png_bytep> rows(image.height);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = const_cast<png_bytep>(image.rgb.data() + y * row_bytes);
  }
  const bool written = write_rows(png, info, &state, image.width, image.height, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) return ErrorReport::message(std::string("PNG: ") + state.message);
  return out;
}

}  // namespace vantor::writers
