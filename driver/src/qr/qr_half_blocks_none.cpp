// A build without libqrencode draws no QR code.

#include "qr/qr_half_blocks.hpp"

namespace vantor {

bool qr_codes_built_in() { return false; }

std::optional<TerminalQr> qr_half_blocks(std::string_view) { return std::nullopt; }

}  // namespace vantor
