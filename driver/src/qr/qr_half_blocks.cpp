#include "qr/qr_half_blocks.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

namespace vantor {

namespace {

constexpr std::size_t kQuietZone = 4;

struct FreeQrCode {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

bool qr_codes_built_in() { return true; }

std::optional<TerminalQr> qr_half_blocks(std::string_view text) {
  // libqrencode reads a C string: the copy carries its terminating zero.
  const std::string data(text);
  const std::unique_ptr<QRcode, FreeQrCode> code(
      QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_M));
  if (!code) return std::nullopt;
  const auto width = static_cast<std::size_t>(code->width);
  const std::size_t size = width + 2 * kQuietZone;
  // Module (x, y) of the whole picture, quiet zone included and light past its edges.
  const auto dark = [&](std::size_t x, std::size_t y) {
    if (x < kQuietZone || y < kQuietZone) return false;
    x -= kQuietZone;
    y -= kQuietZone;
    return x < width && y < width && (code->data[y * width + x] & 1) != 0;
  };
  static constexpr std::string_view kCells[] = {" ", "\u2584", "\u2580", "\u2588"};
  TerminalQr qr;
  qr.columns = size;
  for (std::size_t y = 0; y < size; y += 2) {
    qr.lines += kQrColours;
    for (std::size_t x = 0; x < size; ++x) {
      qr.lines += kCells[(dark(x, y) ? 2 : 0) + (dark(x, y + 1) ? 1 : 0)];
    }
    qr.lines += kQrColoursOff;
    qr.lines += '\n';
  }
  return qr;
}

}  // namespace vantor
