/*
 * Checks PythonPeer against an echo script. The reported port must answer over two separate
 * connections, an argument must reach the script, absolute script paths must work, and a missing
 * script must fail with a message naming it. EchoThrough is the client side.
 */
#include "testing/support/python_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/support/loopback_port.h"
#include "testing/support/temp_dir.h"

namespace veltrano::testsupport {
namespace {

// Sends `text` to 127.0.0.1:port and returns what comes back (as many bytes).
std::string EchoThrough(uint16_t port, const std::string& text) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_GE(fd, 0);
  sockaddr_in address = LoopbackAddress(port);
  // A 20-second receive timeout ends the read loop if the peer stays silent, so the test does not
  // hang.
  timeval timeout{20, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
    char buffer[256];
    // Reads until as many bytes as were sent, because TCP may split the echo; an error or end of
    // stream stops early, and the shorter answer then fails the comparison.
    while (answer.size() < text.size()) {
      ssize_t count = recv(fd, buffer, sizeof buffer, 0);
      if (count <= 0) break;
      answer.append(buffer, static_cast<size_t>(count));
    }
  }
  close(fd);
  return answer;
}

TEST(PythonPeerTest, EchoPeerAnswersOnItsPort) {
  Result<PythonPeer> peer = PythonPeer::Start("testing/support/echo_peer.py");
  ASSERT_TRUE(peer.ok()) << peer.status().ToString();
  ASSERT_NE(peer->port(), 0);
  EXPECT_EQ(EchoThrough(peer->port(), "hello peer\n"), "hello peer\n");
  EXPECT_EQ(EchoThrough(peer->port(), "second connection"), "second connection");
  process::WaitResult ended = peer->Stop();
  EXPECT_NE(ended.outcome, process::Outcome::kStillRunning);
}

TEST(PythonPeerTest, PassesArgumentsAndTakesAbsolutePaths) {
  // The test picks the port and passes it as the script's argument; the peer must then report that
  // same port.
  uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  Result<PythonPeer> peer =
      PythonPeer::Start(SourceDir() / "testing/support/echo_peer.py", {std::to_string(port)});
  ASSERT_TRUE(peer.ok()) << peer.status().ToString();
  EXPECT_EQ(peer->port(), port);
  EXPECT_EQ(EchoThrough(port, "x"), "x");
}

TEST(PythonPeerTest, PeerThatEndsEarlyIsAClearFailure) {
  // Python exits at once on a missing script, so stdout closes before any PORT line.
  Result<PythonPeer> peer = PythonPeer::Start("testing/support/no_such_peer.py");
  ASSERT_FALSE(peer.ok());
  EXPECT_NE(peer.status().message().find("no_such_peer.py ended before it printed its PORT line"), std::string::npos)
      << peer.status().message();
}

}  // namespace
}  // namespace veltrano::testsupport
