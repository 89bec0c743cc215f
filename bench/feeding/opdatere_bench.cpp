// "Opdatere" of a DM5020 barn, 200 changed pens and 400 changed sows,
// against the gateway simulator, beside a bare UDP request/answer loop of
// the same number of telegrams in the same run.
//
// Counters: pass_ms (the whole exchange), bare_ms (the bare loop),
// telegrams, goal_ms = 2 × bare_ms + 50, within_goal (1 when pass_ms is).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <vector>

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/exchange/dm5020_exchange.h"
#include "platform/base/byte_order.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace {

namespace fn = veltrano::trugo::feednet;
using veltrano::testing::PnetGateway;
using namespace veltrano;
using namespace veltrano::trugo;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kNode = 11;
// Number of pen records and sow records written into the memory files, all of them changed.
constexpr int kPens = 200;
constexpr int kSows = 400;
// Bytes per pen record in the kStiData file.
constexpr int kPenLength = 56;

// Progress sink that drops every progress step and message.
class SilentProgress : public ExchangeProgress {
 public:
  void ShowProgress(int) override {}
  void MoveProgress(int) override {}
  void HideProgress() override {}
  void ShowMessage(const std::string&) override {}
};

// Every pen record gets the same values except the pen number k + 1 at offset 48. Each sow record
// carries 1000 + k at offset 6 and k + 1 at offset 22, and at offset 10 a pen of k % kPens + 1, so
// sow 0 and sow 200 both name pen 1 and sow 399 names pen 200.
void FillFiles(MemoryRecordFiles& files) {
  std::vector<std::vector<uint8_t>> pens;
  for (int k = 0; k < kPens; ++k) {
    std::vector<uint8_t> r(kPenLength, 0);
    StoreLeU16(r.data(), 0x0001 | 0x0004 | 0x0020 | 0x1000);  // count, weight, deviation, feed units
    r[2] = 1;
    r[4] = 20;
    StoreLeU32(r.data() + 6, std::bit_cast<uint32_t>(35.5f));
    StoreLe16(r.data() + 24, -2);
    StoreLeU32(r.data() + 20, std::bit_cast<uint32_t>(2.1f));
    StoreLe16(r.data() + 48, static_cast<int16_t>(k + 1));
    pens.push_back(r);
  }
  // The record length given here must match the length of every record vector.
  files.AddFile(DataFileId::kStiData, kPenLength, pens);
  std::vector<std::vector<uint8_t>> sows;
  for (int k = 0; k < kSows; ++k) {
    std::vector<uint8_t> r(24, 0);
    StoreLeU16(r.data(), 0x08 | 0x100);  // moved pen, feed value
    StoreLe32(r.data() + 6, 1000 + k);
    StoreLe16(r.data() + 10, static_cast<int16_t>(k % kPens + 1));
    StoreLeU32(r.data() + 14, std::bit_cast<uint32_t>(3.0f));
    StoreLe16(r.data() + 22, static_cast<int16_t>(k + 1));
    sows.push_back(r);
  }
  files.AddFile(DataFileId::kSoData, 24, sows);
}

// `count` read telegrams of one byte, each sent when the last was answered.
double BareLoopMs(const PnetGateway& gateway, size_t count) {
  // Stops at the first telegram not answered within 1000 ms, so the time returned then covers
  // fewer than `count` telegrams; the socket is closed after the clock is read.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in to = gateway.address();
  const uint8_t one[] = {1};
  uint8_t sequence = fn::kFirstSequence;
  uint8_t answer[128];
  const auto start = Clock::now();
  for (size_t k = 0; k < count; ++k) {
    // Every telegram is the same one-byte read except for its sequence.
    auto t = fn::EncodeTelegram({fn::TelegramTarget::Node(kNode), 1, sequence, fn::kControlRead, 1392, 2, one,
                                 std::nullopt});
    ::sendto(fd, t->bytes.data(), static_cast<size_t>(t->length), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) != 1 || ::recv(fd, answer, sizeof answer, 0) <= 0) break;
    sequence = fn::NextSequence(sequence);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::close(fd);
  return ms;
}

void BM_Dm5020Opdatere(benchmark::State& state) {
  auto gateway = PnetGateway::Start();
  if (!gateway.ok()) {
    state.SkipWithError(gateway.status().message().c_str());
    return;
  }
  PnetGateway& gw = **gateway;
  // The simulator's registers and its sow list are set up once, before the link starts, and stay
  // for all iterations.
  gw.SetRegister(kNode, 1, {0x13, 0x9C});
  std::vector<uint8_t> pen_types(kPens * 16, 0);
  // 16 bytes per pen, with byte 2 of each set to 1.
  for (int k = 0; k < kPens; ++k) pen_types[static_cast<size_t>(k) * 16 + 2] = 1;
  gw.SetRegister(kNode, 1392, pen_types);
  gw.EmulateSowList(kNode);

  fn::FeedNetLink link;
  link.set_port(gw.port());
  link.UseNode(gw.address(), kNode);
  link.StartFeedNetWorker();
  NodeRegisters node(link, kNode);
  SilentProgress progress;

  double pass_ms = 0, bare_ms = 0, telegrams = 0;
  int runs = 0;
  for (auto _ : state) {
    // Fresh files each iteration, so every pass sees the same 200 pens and 400 sows changed.
    MemoryRecordFiles files;
    FillFiles(files);
    // The transcript grows by one entry per telegram, so the difference after Run is this pass's
    // telegram count, and the bare loop then sends exactly that many.
    const size_t before = gw.Transcript().size();
    Dm5020Exchange exchange(node, files, progress);
    const auto start = Clock::now();
    const bool ok = exchange.Run({DataFileId::kStiData, kPens, true, kSows});
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A failed pass leaves the benchmark without counters.
    if (!ok) {
      state.SkipWithError("the exchange failed");
      return;
    }
    const size_t sent = gw.Transcript().size() - before;
    pass_ms += ms;
    telegrams += static_cast<double>(sent);
    // The bare loop runs in the same iteration, outside pass_ms but inside the benchmark's own
    // real time.
    bare_ms += BareLoopMs(gw, sent);
    ++runs;
  }
  // Averages over the runs; with a bare loop of 30 ms the goal is 2 × 30 + 50 = 110 ms.
  if (runs == 0) return;
  pass_ms /= runs;
  bare_ms /= runs;
  state.counters["pass_ms"] = pass_ms;
  state.counters["bare_ms"] = bare_ms;
  state.counters["telegrams"] = telegrams / runs;
  state.counters["goal_ms"] = 2 * bare_ms + 50;
  state.counters["within_goal"] = pass_ms <= 2 * bare_ms + 50 ? 1 : 0;
}
BENCHMARK(BM_Dm5020Opdatere)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
