/*
 * Composes the terminal text that goes with a server address: a QR code or a one-line note in its
 * place, then an optional loopback warning.
 */
#include "address_qr.hpp"

#include <utility>

#include "qr/qr_half_blocks.hpp"

namespace vantor {

std::string address_qr_text(std::string_view url, bool loopback,
                            std::optional<std::size_t> columns) {
  std::string text;
  if (std::optional<TerminalQr> qr = qr_half_blocks(url)) {
    // An unknown width is tested first, so *columns is read only when set; an exact fit is still
    // drawn.
    if (!columns || qr->columns <= *columns) {
      text = std::move(qr->lines);
    } else {
      text = "The terminal is too narrow for the QR code of the address (" +
             std::to_string(qr->columns) + " columns needed, " + std::to_string(*columns) +
             " here)\n";
    }
  } else if (!qr_codes_built_in()) {
    // When an encoder exists but yields no code for this url, nothing is said.
    text = "The QR code of the address is not available in this build\n";
  }
  if (loopback) {
    text.append("No network interface but loopback: a phone cannot reach ").append(url) += '\n';
  }
  return text;
}

}  // namespace vantor
