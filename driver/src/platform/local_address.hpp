#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor::platform {

// An address on the public internet, used only to ask the routing table which local address
// would carry traffic towards it.
inline constexpr std::string_view kPublicProbe = "8.8.8.8";

// This machine's IPv4 address in dotted decimal on the route towards `target` (dotted IPv4):
// a UDP socket is connected to it and asked for its own address. Connecting a UDP socket sends
// nothing; it only picks the route, so this follows policy routing and works wherever BSD
// sockets do. nullopt when there is no route or `target` is not an IPv4 address.
std::optional<std::string> own_ipv4_address(std::string_view target = kPublicProbe);

}  // namespace vantor::platform
