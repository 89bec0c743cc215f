// The Tarq7IO receiver: the device's banner, then its heartbeats and text
// lines among line noise, through the link's own steps on a scripted serial
// port. Beyond memory safety the link promises that
//   - it becomes ready exactly when the banner is 'B' and 13 bytes whose
//     text (up to a zero byte) holds "Tarq7IO", and is closed otherwise;
//   - every '@' counts as a heartbeat and is never part of a line;
//   - a line it posts holds at most 40 characters, none below 0x20;
//   - after any noise, a CR and then a well-formed line (printable, at most
//     40 characters, CR) give exactly that line, posted once.
//
// Input: a byte (bit 0 set: the banner is the next 14 bytes, else a good
// one), the noise (a length byte and that many bytes), then the line's
// length (0-40) and its bytes (taken printable).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/tarq7_io.h"

namespace veltrano::trugo {
namespace {

constexpr ReaderWindow kOwner = 77;
constexpr char kPort[] = "BTC1:";

// A Tarq7IO on a scripted port, stepped on this thread.
struct IoRig {
  IoRig() {
    ports.Add(kPort, line);
    ReaderServices services;
    services.ports = &ports;
    services.messenger = &messenger;
    services.clock = &clock;
    services.pause = [this](uint32_t ms) { clock.Advance(ms); };
    link = std::make_unique<Tarq7IO>(services);
  }
  ~IoRig() {
    link->RequestExit();
    link->RunStep();
  }

  // Feeds `bytes` and steps until the link has taken them; returns the lines
  // posted meanwhile, each as line() read when it was posted.
  std::vector<std::string> Feed(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    line->Feed(bytes);
    for (size_t step = 0; step < bytes.size() + 2 && line->pending() > 0; ++step) {
      link->RunStep();
      for (uint32_t message : messenger.Take()) {
        if (message == ui::WM_IO_LINE) lines.push_back(link->line());
      }
    }
    fuzz::Check(line->pending() == 0, "the link left bytes of an open line unread");
    return lines;
  }

  ManualTickClock clock;
  std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>(&clock);
  FakePortOpener ports;
  testing::RecordingMessenger messenger;
  std::unique_ptr<Tarq7IO> link;
};

bool BannerIsGood(const std::vector<uint8_t>& banner) {
  if (banner.size() != IoLink::kBannerSize || banner[0] != 'B') return false;
  const auto end = std::find(banner.begin() + 1, banner.end(), 0);
  return std::string(banner.begin(), end).find("Tarq7IO") != std::string::npos;
}

void CheckLine(const std::string& line) {
  fuzz::Check(line.size() <= Tarq7IO::kMaxLine, "a posted line longer than 40 characters");
  for (char c : line) {
    fuzz::Check(static_cast<uint8_t>(c) >= 0x20, "a control character in a posted line");
    fuzz::Check(c != static_cast<char>(Tarq7IO::kHeartbeat), "a heartbeat in a posted line");
  }
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  std::vector<uint8_t> banner = {'B', 'T', 'a', 'r', 'q', '7', 'I', 'O', ' ', 'v', '2', '.', '3', '1'};
  if (input.Byte() & 1) {
    const std::span<const uint8_t> given = input.Bytes(IoLink::kBannerSize);
    banner.assign(given.begin(), given.end());
  }

  IoRig rig;
  rig.link->Start(kOwner);
  rig.link->RunStep();  // opens the port
  fuzz::Check(rig.link->state() == kIoLinkAwaitingBanner, "the scripted port did not open");
  rig.line->Feed(banner);
  rig.link->RunStep();
  const bool ready = rig.link->state() == kIoLinkReady;
  if (banner.size() == IoLink::kBannerSize) {
    fuzz::Check(ready == BannerIsGood(banner), "the banner was taken or refused against its text");
  }
  if (!ready) return 0;

  const std::span<const uint8_t> noise = input.Bytes(input.Byte());
  const std::vector<uint8_t> noise_bytes(noise.begin(), noise.end());
  for (const std::string& line : rig.Feed(noise_bytes)) CheckLine(line);
  const auto noise_beats = std::count(noise_bytes.begin(), noise_bytes.end(), Tarq7IO::kHeartbeat);
  fuzz::Check(rig.link->heartbeat_count() == noise_beats, "heartbeats miscounted");

  std::string sent;
  const size_t length = input.Byte() % (Tarq7IO::kMaxLine + 1);
  for (uint8_t byte : input.Bytes(length)) {
    const char c = static_cast<char>(0x20 + byte % 0x5F);  // printable ASCII
    sent.push_back(c == static_cast<char>(Tarq7IO::kHeartbeat) ? 'A' : c);
  }
  const std::string wire = "\r" + sent + "\r";
  const std::vector<std::string> lines = rig.Feed(std::vector<uint8_t>(wire.begin(), wire.end()));
  for (const std::string& line : lines) CheckLine(line);
  fuzz::Check(!lines.empty() && lines.back() == sent, "a well-formed line after the noise did not come out as sent");
  // Before it at most the rest of the noise's open line, ended by the first CR.
  fuzz::Check(lines.size() <= 2, "the line came out more than once");
  return 0;
}
