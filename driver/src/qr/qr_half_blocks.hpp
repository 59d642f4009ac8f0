#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A QR code drawn with text for a terminal, for a phone's camera to read off the screen.

namespace vantor {

// Foreground black on background white (fixed entries of the 256-colour palette, which
// terminal themes leave alone), so the code reads the same from a dark or a light terminal.
inline constexpr std::string_view kQrColours = "\x1b[38;5;16;48;5;231m";
inline constexpr std::string_view kQrColoursOff = "\x1b[0m";

struct TerminalQr {
  std::size_t columns = 0;  // width of every line, in terminal columns
  std::string lines;        // each line: kQrColours, the cells, kQrColoursOff, '\n'
};

// False when this build has no QR encoder (built without libqrencode).
bool qr_codes_built_in();

// The QR code of `text` (byte mode, error correction M) with its quiet zone of 4 modules on
// every side: each character cell holds two rows of modules as UTF-8 half blocks (" ", "▀",
// "▄", "█", the dark modules in the foreground colour); an odd last row gets a light lower
// half. nullopt without an encoder, or when `text` is too long for any QR code.
std::optional<TerminalQr> qr_half_blocks(std::string_view text);

}  // namespace vantor
