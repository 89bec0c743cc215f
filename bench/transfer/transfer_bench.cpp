// A 200 MB download from loopback servers through veltftp (GemURL over HTTP,
// Get over FTP, each called on a private session bus) beside the curl
// command-line tool fetching the same file in the same run. Counters:
// bytes_per_second (throughput) and, for veltftp, peak_rss_mb: the server's
// peak resident memory (VmHWM) after the transfers.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/automation/testing/private_bus.h"
#include "platform/process/process.h"
#include "testing/support/python_peer.h"
#include "testing/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;
using std::chrono::seconds;

// Counted in decimal megabytes: 200,000,000 bytes. That is not a whole number of the
// 1,048,576-byte blocks MakeFile writes, so 190 full blocks are followed by one of 770,560 bytes.
// Finish accepts a download only at exactly this size.
constexpr uint64_t kFileSize = 200ull * 1000 * 1000;

// Everything the runs share: the file, the two peers, the bus and veltftp.
struct Rig {
  // Members are destroyed in reverse order of declaration. Deleting the rig therefore stops the
  // server first, then the bus, then the two peers, and drops the temporary folder last.
  testsupport::TempDir temp;
  std::optional<testsupport::PythonPeer> http;
  std::optional<testsupport::PythonPeer> ftp;
  std::unique_ptr<automation::testing::PrivateBus> bus;
  std::optional<process::ChildProcess> server;
  // Stays empty when setup succeeded. Otherwise each benchmark skips with this text, and setup is
  // never retried.
  std::string error;

  // Only valid once `bus` is set. TheRig makes bus calls only after the bus has started.
  std::string Address() const { return bus->address().toStdString(); }
};

// The generator is seeded with a fixed value, so every run serves the same bytes.
void MakeFile(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(42);
  std::string block(1 << 20, '\0');
  for (uint64_t done = 0; done < kFileSize; done += block.size()) {
    for (size_t i = 0; i + 8 <= block.size(); i += 8) {
      const uint64_t value = random();
      std::memcpy(block.data() + i, &value, 8);
    }
    // Each write is cut to what is still missing, so the last write is 770,560 bytes rather than a
    // full block.
    out.write(block.data(), static_cast<std::streamsize>(std::min<uint64_t>(block.size(), kFileSize - done)));
  }
}

// Runs busctl against veltftp's object on the rig's private bus. `call` supplies the method name,
// its signature and its arguments. Returns busctl's exit code, or -1 when it could not run, ran
// past 900 seconds or ended other than by exiting.
int BusCall(const Rig& rig, const std::vector<std::string>& call) {
  std::vector<std::string> argv = {"busctl", "--user", "--timeout=600", "--", "call", "Veltrano.FTP", "/FTP",
                                   "Veltrano.IFTP"};
  argv.insert(argv.end(), call.begin(), call.end());
  process::StartOptions options;
  options.environment.push_back({"DBUS_SESSION_BUS_ADDRESS", rig.Address()});
  auto result = process::Run(argv, seconds(900), options);
  return result.ok() && result->outcome == process::Outcome::kExited ? result->exit_code : -1;
}

// Kept so that main can delete the rig. The static inside TheRig only keeps it alive.
Rig* g_rig = nullptr;

Rig& TheRig() {
  // Built once, on the first benchmark's call. When a step fails, the rig is still returned with
  // `error` set, so every later benchmark sees the same failure.
  static Rig* rig = g_rig = [] {
    auto* r = new Rig();
    fs::create_directories(r->temp / "www");
    fs::create_directories(r->temp / "program");
    MakeFile(r->temp / "www" / "big.bin");
    fs::copy_file(fs::path(VELTFTP_BUILD_DIR) / "GB.dll", r->temp / "program" / "GB.dll");
    // Both peers serve the same folder. The HTTP URL reaches the file under /files/, and FTP names
    // it at the root.
    auto http = testsupport::PythonPeer::Start("testing/httppeer/httppeer.py", {"--root", (r->temp / "www").string()});
    auto ftp = testsupport::PythonPeer::Start("testing/ftppeer/ftppeer.py", {"--root", (r->temp / "www").string()});
    if (!http.ok() || !ftp.ok()) {
      r->error = "peers did not start";
      return r;
    }
    r->http.emplace(std::move(*http));
    r->ftp.emplace(std::move(*ftp));
    auto bus = automation::testing::PrivateBus::Start(r->temp / "data");
    if (!bus.ok()) {
      r->error = bus.status().ToString();
      return r;
    }
    r->bus = std::move(*bus);
    process::StartOptions options;
    // Assigns the whole environment list. The server's program folder and registry both point into
    // the temporary folder.
    options.environment = {{"DBUS_SESSION_BUS_ADDRESS", r->Address()},
                           {"VELTFTP_PROGRAM_FOLDER", (r->temp / "program").string()},
                           {"VELTRANO_REGISTRY", (r->temp / "registry.reg").string()},
                           {"QT_QPA_PLATFORM", "offscreen"}};
    auto server = process::ChildProcess::Start({fs::path(VELTFTP_BUILD_DIR) / "veltftp", "/Embedding"}, options);
    if (!server.ok()) {
      r->error = server.status().ToString();
      return r;
    }
    r->server.emplace(std::move(*server));
    // Ready when it answers; then one FTP session for every Get.
    for (int i = 0; i < 200 && BusCall(*r, {"HostfromURL", "s", "a"}) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string ftp_server = "127.0.0.1:" + std::to_string(r->ftp->port());
    // This single session serves every Get that follows. Its credentials match the ones curl is
    // given.
    if (BusCall(*r, {"Connect", "sss", ftp_server, "user", "secret"}) != 0) r->error = "veltftp did not connect";
    return r;
  }();
  return *rig;
}

// VmHWM is given in kB. A line such as "VmHWM:   51200 kB" yields 50.0 MB, because strtod skips
// the spaces and stops at " kB". Returns -1 when the field is missing.
double PeakRssMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return -1;
}

void Finish(benchmark::State& state, const fs::path& out) {
  std::error_code error;
  // With an error_code, file_size returns -1 converted to an unsigned value on failure, so a
  // missing file also counts as incomplete. Only the last iteration's file is left to check.
  if (fs::file_size(out, error) != kFileSize) state.SkipWithError("the download is incomplete");
  // With 3 iterations this is 600,000,000 bytes, which the library divides by real time to get
  // bytes_per_second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_HttpVeltftp(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.error.empty()) return state.SkipWithError(rig.error.c_str());
  const fs::path out = rig.temp / "http_veltftp.bin";
  const std::string url = "http://127.0.0.1:" + std::to_string(rig.http->port()) + "/files/big.bin";
  for (auto _ : state) {
    if (BusCall(rig, {"GemURL", "ssn", url, out.string(), "1"}) != 0) state.SkipWithError("GemURL failed");
  }
  // VmHWM is a high-water mark over the server's whole life. The FTP figure therefore also covers
  // the earlier HTTP downloads.
  state.counters["peak_rss_mb"] = PeakRssMb(rig.server->pid());
  Finish(state, out);
}

void BM_HttpCurl(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.error.empty()) return state.SkipWithError(rig.error.c_str());
  const fs::path out = rig.temp / "http_curl.bin";
  const std::string url = "http://127.0.0.1:" + std::to_string(rig.http->port()) + "/files/big.bin";
  for (auto _ : state) {
    auto run = process::Run({"curl", "-s", "-o", out.string(), url}, seconds(900));
    if (!run.ok() || run->exit_code != 0) state.SkipWithError("curl failed");
  }
  Finish(state, out);
}

void BM_FtpVeltftp(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.error.empty()) return state.SkipWithError(rig.error.c_str());
  const fs::path out = rig.temp / "ftp_veltftp.bin";
  for (auto _ : state) {
    // Passes the local path first, then the remote name. It relies on the session that TheRig
    // connected.
    if (BusCall(rig, {"Get", "ss", out.string(), "big.bin"}) != 0) state.SkipWithError("Get failed");
  }
  state.counters["peak_rss_mb"] = PeakRssMb(rig.server->pid());
  Finish(state, out);
}

void BM_FtpCurl(benchmark::State& state) {
  Rig& rig = TheRig();
  if (!rig.error.empty()) return state.SkipWithError(rig.error.c_str());
  const fs::path out = rig.temp / "ftp_curl.bin";
  const std::string url = "ftp://127.0.0.1:" + std::to_string(rig.ftp->port()) + "/big.bin";
  for (auto _ : state) {
    auto run = process::Run({"curl", "-s", "-u", "user:secret", "-o", out.string(), url}, seconds(900));
    if (!run.ok() || run->exit_code != 0) state.SkipWithError("curl failed");
  }
  Finish(state, out);
}

// Registration order is run order: each curl run comes before its veltftp counterpart. Real time
// is used because the work happens in other processes.
BENCHMARK(BM_HttpCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_HttpVeltftp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FtpCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FtpVeltftp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the private bus runs its daemon through Qt
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // g_rig is still null when no benchmark called TheRig, and deleting null does nothing.
  delete g_rig;  // stops veltftp, the peers and the bus
  return 0;
}
