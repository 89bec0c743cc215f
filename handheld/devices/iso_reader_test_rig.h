// A reader driven step by step on the test's thread: a scripted port, a
// manual clock that read time-outs and the protocol's waits move on, and a
// messenger that records what reaches the owner.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "handheld/devices/iso_reader.h"
#include "handheld/devices/serial_port_fake.h"

namespace veltrano::trugo::testing {

inline constexpr ReaderWindow kOwner = 77;

class RecordingMessenger : public ReaderMessenger {
 public:
  void Post(ReaderWindow owner, std::uint32_t message) override {
    std::lock_guard lock(mutex_);
    posts_.emplace_back(owner, message);
  }
  void ShowError(ReaderWindow owner, const std::string& text, const std::string& caption) override {
    std::lock_guard lock(mutex_);
    errors.emplace_back(owner, text, caption);
  }
  // The messages posted since the last call.
  std::vector<std::uint32_t> Take() {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> messages;
    for (const auto& [owner, message] : posts_) messages.push_back(message);
    posts_.clear();
    return messages;
  }
  std::vector<std::tuple<ReaderWindow, std::string, std::string>> errors;

 private:
  std::mutex mutex_;
  std::vector<std::pair<ReaderWindow, std::uint32_t>> posts_;
};

class FakeBinder : public BluetoothBinder {
 public:
  BluetoothBindResult Bind(const std::string& address, const std::function<bool()>&) override {
    addresses.push_back(address);
    return result;
  }
  BluetoothBindResult result;
  std::vector<std::string> addresses;
};

struct ReaderRig {
  // `selected` is the selected address; the fixed entries "0".."4" pick the
  // reader kind of that number.
  explicit ReaderRig(int16_t kind, int16_t tag_format = kTagFormatIso, int16_t turn_off = 5)
      : ReaderRig(std::string(1, static_cast<char>('0' + kind)), tag_format, turn_off) {}
  ReaderRig(const std::string& selected, int16_t tag_format, int16_t turn_off,
            uint32_t id_wait_bound_ms = 3000) {
    ports.Add("COM8:", line);
    selection.devices.AddFixedEntries();
    selection.bluetooth_address = selected;
    ReaderServices services;
    services.ports = &ports;
    services.binder = &binder;
    services.messenger = &messenger;
    services.clock = &clock;
    // A caller on another thread (GetReaderId) also really waits a little,
    // so that the stepping thread gets to answer it.
    services.pause = [this, stepper = std::this_thread::get_id()](uint32_t ms) {
      clock.Advance(ms);
      if (std::this_thread::get_id() != stepper) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    services.selection = &selection;
    services.id_wait_bound_ms = id_wait_bound_ms;
    services.trace = [this](const std::string& change) { transitions.push_back(change); };
    reader = std::make_unique<IsoReader>(services);
    reader->SetSettings("COM8:", turn_off, tag_format);
  }

  // Attach, then the step that opens the port (and polls once).
  void Open() {
    reader->Attach(kOwner);
    reader->RunStep();
  }
  void Steps(int count) {
    for (int i = 0; i < count; ++i) reader->RunStep();
  }
  // Steps until `done` or `limit` steps.
  template <typename Done>
  bool StepUntil(Done done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      reader->RunStep();
    }
    return done();
  }

  ManualTickClock clock;
  std::shared_ptr<FakeSerialLine> line = std::make_shared<FakeSerialLine>(&clock);
  FakePortOpener ports;
  RecordingMessenger messenger;
  FakeBinder binder;
  ReaderSelection selection;
  std::vector<std::string> transitions;
  std::unique_ptr<IsoReader> reader;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A linked Allflex reader (HDX tags) that has read `number`.
inline std::unique_ptr<ReaderRig> AllflexRigWithTag(int32_t number) {
  auto rig = std::make_unique<ReaderRig>(kReaderAllflex, kTagFormatHdx);
  rig->Open();
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012d", number);
  const std::string line = std::string("L 208 ") + digits;
  rig->line->Feed(line + "\r\n");
  rig->Steps(static_cast<int>(line.size()) + 3);
  return rig;
}

}  // namespace veltrano::trugo::testing
