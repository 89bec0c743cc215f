// The tag reader over a pseudo-terminal: how long a tag takes from the
// reader's bytes to WM_READER_TAG at the owner, and how much of a core the
// reader thread uses while it waits for tags, rests in standby, or has its
// port closed (goal: below 1 %).
#include <time.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "handheld/devices/iso_reader.h"
#include "handheld/devices/serial_port_termios.h"
#include "testing/support/temp_dir.h"
#include "testing/tagreader/own_protocol_script.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

// Counts the messages that reach the owner and lets the bench wait for one.
class WaitingMessenger : public ReaderMessenger {
 public:
  void Post(ReaderWindow, std::uint32_t message) override {
    {
      std::lock_guard lock(mutex_);
      if (message == ui::WM_READER_TAG) ++tags_;
      if (message == ui::WM_READER_STATE) ++states_;
    }
    cv_.notify_all();
  }
  void ShowError(ReaderWindow, const std::string&, const std::string&) override {}
  bool WaitTags(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return tags_ >= count; });
  }
  bool WaitStates(int count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return states_ >= count; });
  }
  int tags() {
    std::lock_guard lock(mutex_);
    return tags_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int tags_ = 0;
  int states_ = 0;
};

struct Rig {
  explicit Rig(int16_t kind, int16_t tag_format = kTagFormatHdx) {
    (void)registry.SetValue(kSerialPortMapKey, "COM8:", registry::RegistryValue::String(pty.slave_path()));
    selection.devices.AddFixedEntries();
    selection.bluetooth_address = std::string(1, static_cast<char>('0' + kind));
    ReaderServices services;
    services.ports = &ports;
    services.messenger = &messenger;
    services.selection = &selection;
    reader = std::make_unique<IsoReader>(services);
    reader->SetSettings("COM8:", 5, tag_format);
    reader->Start();
  }
  testsupport::TempDir dir;
  registry::Registry registry{dir / "registry.reg"};
  tagreader::PtyPair pty;
  TermiosPortOpener ports{registry};
  WaitingMessenger messenger;
  ReaderSelection selection;
  std::unique_ptr<IsoReader> reader;
};

void WriteMaster(tagreader::PtyPair& pty, const std::string& bytes) {
  (void)!::write(pty.master(), bytes.data(), bytes.size());
}

// A Destron line written whole; the thread reads it byte by byte.
void BM_DestronLineToTag(benchmark::State& state) {
  Rig rig(kReaderDestron);
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  int tags = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    WriteMaster(rig.pty, " 0000012345\r\n");
    if (!rig.messenger.WaitTags(++tags)) state.SkipWithError("no tag");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_DestronLineToTag)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The own protocol's whole exchange: 'B', 'A', acknowledge, letter, poll,
// record, then the tag.
void BM_OwnProtocolTagExchange(benchmark::State& state) {
  Rig rig(kReaderOwnProtocol, kTagFormatIso);
  tagreader::OwnProtocolScript script('5');
  tagreader::ScriptedReaderPeer peer(rig.pty, [&](unsigned char b) { return script.Answer(b); });
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  int tags = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    peer.Send(script.ArmTag('I', "00075BCD15"));
    if (!rig.messenger.WaitTags(++tags)) state.SkipWithError("no tag");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_OwnProtocolTagExchange)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU of the whole process (the reader thread; the bench thread sleeps)
// over two seconds, as a share of one core.
void MeasureCpu(benchmark::State& state) {
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["core_percent"] = 100.0 * cpu / wall;
  }
}

// Reading, no tag in sight: a line reader waits in its port reads.
void BM_CpuIdleReading(benchmark::State& state) {
  Rig rig(kReaderAllflex);
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  MeasureCpu(state);
}
BENCHMARK(BM_CpuIdleReading)->Iterations(1)->Unit(benchmark::kMillisecond);

// Connected in standby: no port reads to wait in, the thread rests.
void BM_CpuStandby(benchmark::State& state) {
  Rig rig(kReaderAllflex);
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  rig.reader->Standby();
  MeasureCpu(state);
  if (rig.reader->state() != kReaderStandby) state.SkipWithError("reader did not go to standby");
}
BENCHMARK(BM_CpuStandby)->Iterations(1)->Unit(benchmark::kMillisecond);

// PSION between triggered reads: state 3 with its port closed.
void BM_CpuPortClosedPsion(benchmark::State& state) {
  Rig rig(kReaderPsion);
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  MeasureCpu(state);
}
BENCHMARK(BM_CpuPortClosedPsion)->Iterations(1)->Unit(benchmark::kMillisecond);

// Detached: state 0, the thread sleeps until asked.
void BM_CpuDetached(benchmark::State& state) {
  Rig rig(kReaderDestron);
  rig.reader->Attach(1);
  if (!rig.messenger.WaitStates(1)) state.SkipWithError("reader did not connect");
  rig.reader->Detach(true);
  if (!rig.messenger.WaitStates(2)) state.SkipWithError("reader did not close");
  MeasureCpu(state);
}
BENCHMARK(BM_CpuDetached)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltrano::trugo

BENCHMARK_MAIN();
