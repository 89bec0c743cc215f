// A TCP port on 127.0.0.1 that was free a moment ago, for a test server.
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace veltrano::testsupport {

// Binds 127.0.0.1:0, reads the port the system chose, and closes the socket.
// Another program may take the port before the test does; servers that can
// choose their own port (and report it, as Python peers do) avoid that race.
// Fails the current test and returns 0 when no socket can be bound.
uint16_t FreeLoopbackPort();

// 127.0.0.1:port as a socket address.
sockaddr_in LoopbackAddress(uint16_t port);

}  // namespace veltrano::testsupport
