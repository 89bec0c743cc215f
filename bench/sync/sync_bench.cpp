// Throughput of the synchronisation over loopback: the handheld uploading and
// downloading a 50 MB set against testing/syncpeer, and socat copying the
// same bytes through a plain socket, in the same run. Files live in /dev/shm
// when it exists, so the disk does not decide the figures.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "handheld/devices/sync/sync_client.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "platform/process/process.h"
#include "testing/support/loopback_port.h"

namespace veltrano::trugo::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 50 MiB, or 52,428,800 bytes. The three files written in the constructor add up to exactly this,
// so each direction's bytes-per-second figure is the true size of the set.
constexpr uint64_t kSetBytes = 50ull << 20;
constexpr const char* kDevice = "BENCH";

// mkdtemp fills in the XXXXXX of the string's own buffer and creates the folder, so the returned
// path is new on every run. Every benchmark needs it, so failure aborts.
fs::path MakeWorkFolder() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "sync_bench.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// Each pass fills a 64 KiB block (8192 words of 8 bytes) and writes min(size, 65536) bytes of it.
// For 4096 bytes, one pass writes the first 4096 bytes of the block. A fixed seed gives the same
// bytes on every run.
void WriteRandomFile(const fs::path& path, uint64_t size, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<uint64_t> block(8192);
  std::ofstream out(path, std::ios::binary);
  while (size > 0) {
    for (auto& word : block) word = random();
    const uint64_t n = std::min<uint64_t>(size, block.size() * 8);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    size -= n;
  }
}

// One set of files, one handheld root, one peer, shared by the benchmarks.
struct Bench {
  // Members are built in declaration order, so `work` and `prompts` exist before `files` uses
  // them.
  Bench() : work(MakeWorkFolder()), files(DeviceRoot{work / "root"}, PosixFileSystem(), prompts), location(files) {
    files.SetNetworkSyncMode(true);
    fs::create_directories(Data());
    fs::create_directories(work / "set");
    WriteRandomFile(work / "set" / "Herdwise.dat", 4096, 1);
    WriteRandomFile(work / "set" / "Soer.dat", 20ull << 20, 2);
    // This file takes the remainder, 50 MiB − 4096 − 20 MiB = 30 MiB − 4096 bytes, so the set
    // totals kSetBytes.
    WriteRandomFile(work / "set" / "Haen.dat", kSetBytes - 4096 - (20ull << 20), 3);
    // The same bytes as one file for the plain copy.
    std::ofstream joined(work / "set.bin", std::ios::binary);
    // The files are joined in this fixed order into set.bin, which the plain copy sends or serves,
    // so both ways of copying move the same bytes.
    for (const char* name : {"Herdwise.dat", "Soer.dat", "Haen.dat"})
      joined << std::ifstream(work / "set" / name, std::ios::binary).rdbuf();
    joined.close();
    auto started = testing::StartSyncPeer(work / "desk", {"--device", std::string(kDevice) + "=4", "--quiet"});
    if (!started.ok()) {
      std::fprintf(stderr, "syncpeer: %s\n", started.status().ToString().c_str());
      std::abort();
    }
    // The peer is kept for the whole run. Its port is known only once it has started, which is why
    // the link address is filled in below rather than in the member initialisers.
    peer.emplace(std::move(*started));
    // The set placed in the device's outbox gives the download the same 50 MB to fetch.
    fs::create_directories(work / "desk" / kDevice / "outbox");
    for (const auto& entry : fs::directory_iterator(work / "set"))
      fs::copy_file(entry.path(), work / "desk" / kDevice / "outbox" / entry.path().filename());
    link.SyncServerAddress = testsupport::LoopbackAddress(peer->port());
    link.Timeout = 30;
    client.SetDeviceName(kDevice);
  }
  // The peer is stopped before its desk folder, which lies inside `work`, is removed.
  ~Bench() {
    peer.reset();
    fs::remove_all(work);
  }
  fs::path Data() const { return work / "root" / "Program Files" / "Trugo"; }

  fs::path work;
  testing::AnsweringPrompts prompts;
  DataFileSet files;
  DataFileSetLocation location;
  SyncLinkSettings link;
  testing::RecordingReporter reporter;
  SyncClient client{TcpSocketFactory(), link, location, PosixFileSystem(), reporter};
  std::optional<testsupport::PythonPeer> peer;
};

// A function-local static, so the set and the peer are built once, on first use, and are torn down
// at exit.
Bench& Shared() {
  static Bench bench;
  return bench;
}

void Fail(benchmark::State& state, const char* what) { state.SkipWithError(what); }

// Untimed before each send, the set is copied over the handheld's data folder again, so every
// iteration uploads the whole 50 MB.
void BM_Upload(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& entry : fs::directory_iterator(b.work / "set"))
      fs::copy_file(entry.path(), b.Data() / entry.path().filename(), fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!b.client.SendFileSet(SyncCommand::kSend)) return Fail(state, "upload failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSetBytes));
}

void BM_Download(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    if (!b.client.ReceiveFileSet()) return Fail(state, "download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSetBytes));
}

// socat starts asynchronously, so this retries up to 500 times with 10 ms pauses, about 5 s in
// all, before giving up with -1.
int ConnectWhenListening(uint16_t port) {
  const sockaddr_in address = testsupport::LoopbackAddress(port);
  for (int attempt = 0; attempt < 500; ++attempt) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// socat as the far end: it writes what it receives into a file (upload) or
// sends a file to whoever connects (download).
void BM_PlainCopy(benchmark::State& state) {
  Bench& b = Shared();
  // With `-u`, socat only copies from the connection into the file; with `-U`, only from set.bin
  // to the connection. `fork` keeps it accepting one new connection per iteration.
  const bool upload = state.range(0) == 1;
  const uint16_t port = testsupport::FreeLoopbackPort();
  const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork";
  const std::vector<std::string> argv =
      upload ? std::vector<std::string>{"socat", "-u", listen, "OPEN:" + (b.work / "socat.out").string() + ",creat,trunc"}
             : std::vector<std::string>{"socat", "-U", listen, "OPEN:" + (b.work / "set.bin").string()};
  auto socat = process::ChildProcess::Start(argv);
  if (!socat.ok()) return Fail(state, "socat cannot start");
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    const int fd = ConnectWhenListening(port);
    if (fd < 0) return Fail(state, "socat does not listen");
    if (upload) {
      std::ifstream in(b.work / "set.bin", std::ios::binary);
      // The last read is shorter than 1 MiB and fails, but its gcount is still above zero, so
      // those bytes are sent too.
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        // send may take fewer bytes than asked, so this loop resumes at the offset already sent.
        // MSG_NOSIGNAL makes a closed socket return an error instead of raising SIGPIPE.
        for (std::streamsize sent = 0; sent < in.gcount();) {
          const ssize_t n = ::send(fd, buffer.data() + sent, static_cast<size_t>(in.gcount() - sent), MSG_NOSIGNAL);
          if (n <= 0) return Fail(state, "send failed");
          sent += n;
        }
      }
      ::shutdown(fd, SHUT_WR);
      // After the write side is shut down, reading until socat closes its end makes the timing
      // include socat taking in the whole stream.
      while (::recv(fd, buffer.data(), buffer.size(), 0) > 0) {
      }
    } else {
      std::ofstream out(b.work / "plain.out", std::ios::binary | std::ios::trunc);
      // The download reads until socat closes the connection after sending all of set.bin.
      ssize_t n;
      while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0) out.write(buffer.data(), n);
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSetBytes));
  socat->Stop();
}

// Each direction runs the plain copy just before the handheld's transfer. Real time is measured
// because the work happens in other processes while this thread waits on sockets.
BENCHMARK(BM_PlainCopy)->Arg(1)->ArgName("upload")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upload)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(0)->ArgName("upload")->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veltrano::trugo::sync

BENCHMARK_MAIN();
