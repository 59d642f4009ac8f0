/*
 * Finds the local address by a chain of socket calls in which each step needs the one before:
 * parse the target, connect a datagram socket so that the kernel picks a source address, read that
 * address back and format it. A step that fails gives nullopt.
 */
#include "platform/local_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "helper/file_descriptor.hpp"

namespace vantor::platform {

std::optional<std::string> own_ipv4_address(std::string_view target) {
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(9);  // discard; no datagram is ever sent
  // inet_pton wants a terminated string, which a string_view does not promise, hence the copy.
  if (::inet_pton(AF_INET, std::string(target).c_str(), &remote.sin_addr) != 1) {
    return std::nullopt;
  }
  const helper::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
  if (!socket.valid()) return std::nullopt;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    return std::nullopt;
  }
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET || local.sin_addr.s_addr == htonl(INADDR_ANY)) {
    return std::nullopt;
  }
  char text[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace vantor::platform
