// pnetgateway: a feeding-computer gateway simulator for manual runs of the
// handheld and for the benchmarks. See README.md beside it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "testing/pnetgateway/pnet_gateway.h"

namespace {

// Set only by OnSignal and polled by the loop at the end of main; a volatile sig_atomic_t is the
// type a signal handler may portably write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

constexpr const char* kHelp =
    "Usage: pnetgateway [--address A] [--port P]\n"
    "Answers feeding-network telegrams (register reads, writes, AND/OR masks and\n"
    "block writes) over UDP, holding the gateway's and the nodes' registers in\n"
    "memory. Prints \"PORT <n>\" once it listens; runs until SIGTERM or SIGINT.\n"
    "  --address A  IPv4 address to listen on (default 127.0.0.1)\n"
    "  --port P     UDP port (default 34378; 0 lets the system choose)\n"
    "  --help       this text\n"
    "Exit codes: 0 stopped by a signal, 1 bad arguments, 2 cannot listen.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1";
  long port = veltrano::trugo::feednet::kGatewayPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    // A trailing --address or --port with no value after it falls through to the unknown-argument
    // error and exit code 1.
    if ((arg == "--address" || arg == "--port") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--address") {
        address = value;
      } else {
        char* end = nullptr;
        // Trailing characters such as "80x" and values outside 0..65535 are rejected; 0 is kept
        // and lets the system choose.
        port = std::strtol(value, &end, 10);
        if (*end != '\0' || port < 0 || port > 65535) {
          std::fprintf(stderr, "pnetgateway: bad port %s\n", value);
          return 1;
        }
      }
      continue;
    }
    std::fprintf(stderr, "pnetgateway: unknown argument %s\n%s", arg.c_str(), kHelp);
    return 1;
  }
  // The range check above makes the narrowing cast keep the value.
  auto gateway = veltrano::testing::PnetGateway::Start(address, static_cast<uint16_t>(port));
  if (!gateway.ok()) {
    std::fprintf(stderr, "pnetgateway: %s\n", gateway.status().message().c_str());
    return 2;
  }
  // Handlers go in only after a successful start; until then SIGTERM or SIGINT end the process in
  // the default way.
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  // Flushed at once so a parent reading a pipe sees the port before the loop starts; a piped
  // stdout would otherwise stay buffered.
  std::printf("PORT %u\n", (*gateway)->port());
  std::fflush(stdout);
  while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Leaving main destroys the gateway, whose destructor stops and joins its thread before closing
  // the socket.
  return 0;
}
