/*
 * Wraps each TCP socket from TcpSocketFactory in a CountingSocket that keeps its factory's count
 * of open sockets, records the size of every Send and can cut the connection once a set number of
 * bytes has been received. The other helpers start the Python sync peer, scan its output for a
 * line, and copy a generated sample herd into a folder. The counting socket changes the factory's
 * private members directly as a friend and holds a reference to it, so the factory must outlive
 * every socket it creates.
 */
#include "handheld/devices/sync/testing/sync_test_support.h"

#include <cstdlib>

#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync::testing {

class CountingSocket : public SyncSocket {
 public:
  CountingSocket(CountingSocketFactory& factory, std::unique_ptr<SyncSocket> inner)
      : factory_(factory), inner_(std::move(inner)) {
    // The count rises here and falls only in Close, which the closed_ flag lets run once, so an
    // explicit Close followed by the destructor lowers it just once.
    ++factory_.open_;
  }
  ~CountingSocket() override { Close(); }

  Status Connect(const sockaddr_in& address) override { return inner_->Connect(address); }
  Status Send(std::span<const uint8_t> bytes, std::chrono::microseconds timeout) override {
    // After a drop every call fails without reaching the inner socket, which Receive has already
    // closed.
    if (dropped_) return Status::IoError("dropped");
    factory_.send_sizes_.push_back(bytes.size());
    return inner_->Send(bytes, timeout);
  }
  Status WaitUntilSent(std::chrono::microseconds timeout) override {
    if (dropped_) return Status::IoError("dropped");
    return inner_->WaitUntilSent(timeout);
  }
  Result<size_t> Receive(std::span<uint8_t> buffer, std::chrono::microseconds timeout) override {
    if (dropped_) return Status::Unavailable("dropped");
    // The limit is read from the factory on each call, so changing it also affects sockets that
    // are already open.
    const long limit = factory_.drop_after_;
    if (limit >= 0) {
      // Example: limit 100 and 60 bytes received leaves 40, so a 64-byte buffer is cut to 40; once
      // those arrive, the next call finds 0 left and drops.
      const long left = limit - received_;
      if (left <= 0) {
        dropped_ = true;
        // Closing the real socket makes the peer see the connection end, as if the handheld had
        // vanished.
        inner_->Close();
        return Status::Unavailable("dropped");
      }
      if (static_cast<long>(buffer.size()) > left) buffer = buffer.first(static_cast<size_t>(left));
    }
    auto got = inner_->Receive(buffer, timeout);
    // Only successful reads count towards the limit.
    if (got.ok()) received_ += static_cast<long>(*got);
    return got;
  }
  void Close() override {
    if (closed_) return;
    closed_ = true;
    inner_->Close();
    --factory_.open_;
  }

 private:
  CountingSocketFactory& factory_;
  std::unique_ptr<SyncSocket> inner_;
  long received_ = 0;
  bool dropped_ = false;
  bool closed_ = false;
};

Result<std::unique_ptr<SyncSocket>> CountingSocketFactory::Create() {
  auto inner = TcpSocketFactory().Create();
  if (!inner.ok()) return inner.status();
  return std::unique_ptr<SyncSocket>(std::make_unique<CountingSocket>(*this, std::move(*inner)));
}

Result<testsupport::PythonPeer> StartSyncPeer(const std::filesystem::path& store, std::vector<std::string> args) {
  // The store option and its path go in front of the caller's own arguments.
  args.insert(args.begin(), {"--store", store.string()});
  return testsupport::PythonPeer::Start("testing/syncpeer/syncpeer.py", args);
}

std::string NextPeerLine(testsupport::PythonPeer& peer, std::string_view prefix) {
  for (;;) {
    // Each line is waited for at most 20 s, so a peer that keeps printing other lines can hold the
    // loop longer than that.
    auto line = peer.ReadLine(std::chrono::seconds(20));
    if (!line.ok()) return "<" + line.status().ToString() + ">";
    if (line->starts_with(prefix)) return *line;
  }
}

void WriteSampleSet(const std::filesystem::path& folder, int sows) {
  testsupport::TempDir herd;
  sampleherd::SampleHerdOptions options;
  options.root = herd.path();
  options.network = true;
  options.sows = sows;
  // Five events for each sow.
  options.events = sows * 5;
  auto summary = sampleherd::WriteSampleHerd(options);
  if (!summary.ok()) {
    std::fprintf(stderr, "sample herd: %s\n", summary.status().ToString().c_str());
    // The helper returns nothing, so a herd that cannot be written stops the test run here.
    std::abort();
  }
  std::filesystem::create_directories(folder);
  std::filesystem::copy(summary->data_folder, folder);
}

}  // namespace veltrano::trugo::sync::testing
