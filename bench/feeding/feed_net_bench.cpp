// Round trips of feeding-network requests through the link's worker against
// the gateway simulator, beside bare UDP request/answer round trips to the
// same simulator, and the worker's processor use while idle.
//
// Counters: median_us and p90_us per round trip; cpu_percent of one core.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "handheld/feeding/link/feed_net_link.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace {

namespace fn = veltrano::trugo::feednet;
using veltrano::testing::PnetGateway;
using Clock = std::chrono::steady_clock;

// The node number used in the simulator's registers, the telegrams and the link.
constexpr uint8_t kNode = 11;

// Sorts the samples in place; the median is at index size/2 and p90 at size*9/10, so 500 samples
// give indexes 250 and 450. With no samples no counter is set.
void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
}

void BM_BareUdpRoundTrip(benchmark::State& state) {
  auto gateway = PnetGateway::Start();
  if (!gateway.ok()) {
    state.SkipWithError(gateway.status().message().c_str());
    return;
  }
  (*gateway)->SetRegister(kNode, 1, {1, 2, 3, 4});
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in to = (*gateway)->address();
  const uint8_t count[] = {4};
  uint8_t sequence = fn::kFirstSequence;
  std::vector<double> micros;
  uint8_t answer[128];
  for (auto _ : state) {
    auto t =
        fn::EncodeTelegram({fn::TelegramTarget::Node(kNode), 1, sequence, fn::kControlRead, 1, 0, count, std::nullopt});
    // The telegram is encoded before the clock starts, so only sending and waiting are timed.
    const auto start = Clock::now();
    ::sendto(fd, t->bytes.data(), static_cast<size_t>(t->length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    pollfd p{fd, POLLIN, 0};
    // Waits up to 1000 ms for the answer; a timeout or failed receive skips the benchmark and
    // stops the loop.
    if (::poll(&p, 1, 1000) != 1 || ::recv(fd, answer, sizeof answer, 0) <= 0) {
      state.SkipWithError("no answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // The next telegram carries the next sequence only after an answer arrived.
    sequence = fn::NextSequence(sequence);
  }
  ::close(fd);
  ReportLatencies(state, micros);
}
// A fixed 500 iterations, so each latency counter rests on 500 samples.
BENCHMARK(BM_BareUdpRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Timed from the call to the return of ReadNodeRegister, which includes the handoff to the link's
// worker and back.
void BM_LinkRoundTrip(benchmark::State& state) {
  auto gateway = PnetGateway::Start();
  if (!gateway.ok()) {
    state.SkipWithError(gateway.status().message().c_str());
    return;
  }
  (*gateway)->SetRegister(kNode, 1, {1, 2, 3, 4});
  fn::FeedNetLink link;
  link.set_port((*gateway)->port());
  link.UseNode((*gateway)->address(), kNode);
  // Port and node are set before the worker starts.
  link.StartFeedNetWorker();
  std::vector<double> micros;
  uint8_t data[4];
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!link.ReadNodeRegister(kNode, 1, 0, 4, data).ok()) {
      state.SkipWithError("request failed");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportLatencies(state, micros);
}
BENCHMARK(BM_LinkRoundTrip)->Iterations(500)->Unit(benchmark::kMicrosecond);

// User plus system time of the whole process, in seconds.
double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process does nothing but run the idle worker (this thread sleeps), so
// the process's processor time is the worker's.
void BM_WorkerIdleCpu(benchmark::State& state) {
  fn::FeedNetLink link;
  link.StartFeedNetWorker();
  // The 100 ms wait keeps the worker's start-up out of the measurement.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu_start = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    cpu += ProcessCpuSeconds() - cpu_start;
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  // CPU seconds over wall seconds of all iterations; 0.02 s of processor time over 4 s of sleep
  // gives 0.5.
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
// Two iterations of a 2 s sleep each.
BENCHMARK(BM_WorkerIdleCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
