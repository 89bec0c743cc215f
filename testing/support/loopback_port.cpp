/*
 * Finds a free loopback TCP port by binding port 0 and reading back the number the kernel chose.
 * The socket is closed before returning, so the port is only a hint. LoopbackAddress builds the
 * address in network byte order for both bind and client connects.
 */
#include "testing/support/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace veltrano::testsupport {

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

uint16_t FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ADD_FAILURE() << "socket: " << std::strerror(errno);
    return 0;
  }
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "binding 127.0.0.1:0: " << std::strerror(errno);
  } else {
    port = ntohs(address.sin_port);
  }
  // Closed on both paths; a returned 0 means failure.
  close(fd);
  return port;
}

}  // namespace veltrano::testsupport
