/*
 * Asks Winsock which local address a connected datagram socket got, and formats it as dotted text.
 * Two scope guards carry the cleanup: one pairs WSAStartup with WSACleanup, the other closes the
 * socket, so each early return releases what was acquired up to then.
 */
#include "platform/local_address.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace vantor::platform {

namespace {

// Winsock, started for as long as it lives.
class Winsock {
 public:
  Winsock() : started_(::WSAStartup(MAKEWORD(2, 2), &data_) == 0) {}

  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;

  ~Winsock() {
    // WSACleanup must balance a successful WSAStartup only; after a failed start there is nothing
    // to undo.
    if (started_) ::WSACleanup();
  }

  bool started() const { return started_; }

 private:
  // Must stay declared before started_: members are initialised in this order, and the call that
  // sets started_ writes into data_.
  WSADATA data_{};
  bool started_;
};

// A socket closed on every path out of a scope.
class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}

  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  ~Socket() {
    if (s_ != INVALID_SOCKET) ::closesocket(s_);
  }

  SOCKET get() const { return s_; }

 private:
  SOCKET s_;
};

}  // namespace

// As on POSIX (local_address_posix.cpp), with Winsock.
std::optional<std::string> own_ipv4_address(std::string_view target) {
  // Declared before the socket and so destroyed after it: closesocket still needs Winsock running.
  const Winsock winsock;
  if (!winsock.started()) return std::nullopt;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = ::htons(9);  // discard; no datagram is ever sent
  if (::inet_pton(AF_INET, std::string(target).c_str(), &remote.sin_addr) != 1) {
    return std::nullopt;
  }
  const Socket socket(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (socket.get() == INVALID_SOCKET) return std::nullopt;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    return std::nullopt;
  }
  sockaddr_in local{};
  int length = sizeof local;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET || local.sin_addr.s_addr == ::htonl(INADDR_ANY)) {
    return std::nullopt;
  }
  char text[INET_ADDRSTRLEN];
  if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace vantor::platform
