#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// What follows the server's address lines when standard output is a terminal `columns` wide
// (nullopt: the terminal does not tell, the code is drawn): the QR code of `url`
// (qr_half_blocks) for a phone's camera; in its place "The terminal is too narrow for the QR
// code of the address (N columns needed, M here)" when it is wider than the terminal, or "The
// QR code of the address is not available in this build" without an encoder. When `loopback`
// (no network interface but loopback), a last line says "No network interface but loopback: a
// phone cannot reach <url>".
std::string address_qr_text(std::string_view url, bool loopback,
                            std::optional<std::size_t> columns);

}  // namespace vantor
