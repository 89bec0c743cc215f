// The feeding screens run over a feeding link whose gateway answers every
// read from a RegisterSource: the fuzz target's source hands out the input's
// bytes, the corpus maker's the simulator's sample controllers (recording
// them as seeds). What each run checks is told in fuzz_feeding_registers.cpp.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/feeding/alarms/controller_alarms.h"
#include "handheld/feeding/alarms/station_alarms.h"
#include "handheld/feeding/climate/climate_barn.h"
#include "handheld/feeding/climate/climate_view.h"
#include "handheld/feeding/link/feed_net_link.h"
#include "handheld/feeding/link/feed_net_telegram.h"
#include "handheld/feeding/stations/station_activity.h"
#include "handheld/feeding/stations/station_controller.h"
#include "handheld/feeding/stations/station_monitor.h"
#include "handheld/feeding/textdisplay/controller_screen.h"
#include "handheld/feeding/textdisplay/controller_texts.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::trugo::feeding_fuzz {


// The one controller node every run addresses: the link is pointed at it, and each screen's
// ControllerNode or ClimateBarn is built on it.
inline constexpr uint8_t kNode = 7;
// How many refresh rounds the text display, station alarm and controller alarm runs make after
// opening, each failure ending the run early.
inline constexpr int kRefreshes = 3;
// An upper bound on climate refreshes; the run stops sooner on a failed refresh or on a step that
// shows no row.
inline constexpr int kClimateSteps = 24;

// What the controllers hold: the bytes of one read.
class RegisterSource {
 public:
  virtual ~RegisterSource() = default;
  // `node` is -1 for the gateway's own registers.
  virtual std::vector<uint8_t> Read(int node, uint16_t reg, uint16_t offset, size_t count) = 0;
};

// The gateway's socket as the link's worker sees it: every request decoded
// and answered at once.
class AnsweringGateway : public feednet::DatagramSocket {
 public:
  // The source is held by reference, so it must outlive the gateway; RunFeedingScreen's source
  // outlives the link that creates it.
  AnsweringGateway(RegisterSource& source, sockaddr_in address) : source_(source), address_(address) {}

  // Every datagram the link sends must decode, or the run fails. A read takes its count from its
  // single data byte and asks the source for that many bytes; other requests are answered with no
  // data. The answer is queued under the mutex for Receive.
  Status SendTo(const sockaddr_in&, std::span<const uint8_t> datagram) override {
    const Result<feednet::DecodedTelegram> decoded = feednet::DecodeTelegram(datagram);
    fuzz::Check(decoded.ok(), "the link sent a telegram it cannot decode itself");
    std::vector<uint8_t> data;
    if (decoded->control == feednet::kControlRead) {
      fuzz::Check(decoded->data.size() == 1, "a read without its one count byte");
      // A telegram aimed at the gateway maps to node -1, as RegisterSource::Read expects.
      const int node = decoded->target.gateway ? -1 : decoded->target.node;
      data = source_.Read(node, decoded->reg, decoded->offset.value_or(0), decoded->data[0]);
      // The answer always carries exactly the requested count: a short source reply is padded with
      // zero bytes and a long one is cut.
      data.resize(decoded->data[0]);
    }
    std::lock_guard lock(mutex_);
    answers_.push_back(testing::EncodeAnswer(datagram, *decoded, data));
    return Status::Ok();
  }
  // Never waits: it reports at once whether an answer is queued, whatever the timeout.
  Result<bool> WaitReadable(std::chrono::milliseconds) override {
    std::lock_guard lock(mutex_);
    return !answers_.empty();
  }
  // Answers leave in the order their requests came; a buffer smaller than the answer gets its
  // first bytes and the truncated flag. Every answer appears to come from the gateway's address.
  Result<feednet::ReceivedDatagram> Receive(std::span<uint8_t> buffer) override {
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return Status::Unavailable("nothing waiting");
    const std::vector<uint8_t> answer = std::move(answers_.front());
    answers_.pop_front();
    feednet::ReceivedDatagram got;
    got.size = std::min(buffer.size(), answer.size());
    got.truncated = answer.size() > buffer.size();
    got.from = address_;
    std::copy_n(answer.begin(), got.size, buffer.begin());
    return got;
  }

 private:
  RegisterSource& source_;
  sockaddr_in address_;
  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> answers_;
};

// Drops every alert, so link failures raise no prompt during a run.
class SilentAlerts : public feednet::FeedNetAlerts {
 public:
  void ShowAlert(std::string_view, std::string_view) override {}
};

inline sockaddr_in GatewayAddress() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x0A000001);  // 10.0.0.1
  address.sin_port = htons(feednet::kGatewayPort);
  return address;
}

// The panel is checked after opening and after each refresh. The tap picks row choice % kPanelRows
// and column (choice >> 4) * 3, so choice 0x25 taps column 6. Then each listed mixer is shown in
// turn.
inline void RunTextDisplay(const ControllerNode& node, uint8_t choice) {
  ControllerTexts texts;
  ControllerScreen screen(node, texts);
  if (!screen.Open().ok()) return;
  // Each panel row must be exactly kPanelColumns wide, and the shown mixer must be 1 or appear
  // exactly once in the controller's list.
  auto check_panel = [&screen] {
    for (int row = 0; row < kPanelRows; ++row) {
      fuzz::Check(screen.panel().Row(row).size() == static_cast<size_t>(kPanelColumns), "a panel row not 42 wide");
    }
    const std::vector<int>& mixers = screen.mixers();
    fuzz::Check(screen.mixer() == 1 || std::count(mixers.begin(), mixers.end(), screen.mixer()) == 1,
                "the panel shows a mixer the controller does not list");
  };
  check_panel();
  for (int i = 0; i < kRefreshes; ++i) {
    if (!screen.RefreshPanel().ok()) return;
    check_panel();
  }
  (void)screen.Tap(choice % kPanelRows, (choice >> 4) * 3, ParseTypedValue("12,5"));
  // A copy, so the loop walks the mixer list as it stood before any ChangeMixer call.
  const std::vector<int> mixers = screen.mixers();
  for (int m : mixers) {
    if (!screen.ChangeMixer(m).ok() || !screen.RefreshPanel().ok()) return;
    check_panel();
    (void)screen.TypeName(screen.mixer_type(m));
  }
}

// Present stations must lie in 1..max_stations, and the shown station must be among them exactly
// once. Then each station is chosen and refreshed twice, and its minutes must never be negative.
inline void RunStationActivity(const ControllerNode& node) {
  StationTextCache cache;
  StationActivity activity(node, cache);
  if (!activity.Open().ok()) return;
  const std::vector<int> stations = activity.stations();
  for (int s : stations) {
    fuzz::Check(s >= 1 && s <= activity.layout().max_stations, "a present station outside the controller's");
  }
  if (!stations.empty()) {
    fuzz::Check(std::count(stations.begin(), stations.end(), activity.station()) == 1,
                "the activity shows a station that is not present");
  }
  for (int s : stations) {
    activity.ChooseStation(s);
    for (int i = 0; i < 2; ++i) {
      if (!activity.Refresh().ok()) return;
      fuzz::Check(activity.view().minutes >= 0, "negative minutes empty");
    }
  }
}

// Each round checks the count against 0..max_alarms and formats every entry: the date cell must be
// six characters and the time cell five, with ':' at index 2.
inline void RunStationAlarms(const ControllerNode& node) {
  StationTextCache cache;
  StationAlarmList list(node, cache);
  if (!list.Open().ok()) return;
  for (int i = 0; i < kRefreshes; ++i) {
    fuzz::Check(list.count() >= 0 && list.count() <= list.layout().max_alarms, "an alarm count beyond the list");
    for (int e = 0; e < list.count(); ++e) {
      const StationAlarmRow row = FormatStationAlarm(e, list.entry(e), cache);
      fuzz::Check(row.cells[1].size() == 6, "an alarm date that is not six digits");
      fuzz::Check(row.cells[2].size() == 5 && row.cells[2][2] == ':', "an alarm time that is not hh:mm");
    }
    bool count_changed = false;
    if (!list.Refresh(0, &count_changed).ok()) return;
  }
}

// All kControllerAlarmCount entries are formatted each round, and rows that hold no alarm are
// skipped.
inline void RunControllerAlarms(const ControllerNode& node) {
  ControllerAlarmList list(node);
  if (!list.Open().ok()) return;
  for (int i = 0; i < kRefreshes; ++i) {
    for (int e = 0; e < kControllerAlarmCount; ++e) {
      const ControllerAlarmRow row = FormatControllerAlarm(e, list.entry(e));
      if (!row.alarm) continue;
      const std::string& text = row.cells[3];
      // A tall row longer than 29 bytes counts one byte less. For example, a tall 40-byte text
      // counts 39, which must be at most 102 and, being at least 26, agrees with tall; a tall
      // 27-byte text counts all 27.
      const size_t plain = text.size() - (row.tall && text.size() > 29 ? 1 : 0);
      fuzz::Check(plain <= 102, "an alarm text beyond its 102 bytes");
      fuzz::Check(row.tall == (plain >= 26), "an alarm row tall other than from 26 characters");
      (void)BuildAcknowledgement(list.entry(e));
    }
    bool reread = false;
    if (!list.Refresh(&reread).ok()) return;
  }
}

// The view is choice % kClimateViews. Each shown row must lie in 1..kClimateMaxControllers and
// carry one cell per column of that view, and its message is then read.
inline void RunClimate(feednet::FeedNetLink& link, uint8_t choice) {
  ClimateBarn barn(link, kNode);
  const int view = choice % kClimateViews;
  barn.BuildView(view);
  for (int step = 0; step < kClimateSteps; ++step) {
    const Result<ClimateStep> refreshed = barn.Refresh();
    if (!refreshed.ok()) return;
    fuzz::Check(refreshed->row >= 1 && refreshed->row <= kClimateMaxControllers, "a climate row beyond the barn");
    if (refreshed->kind != ClimateStep::kRowShown) return;
    fuzz::Check(refreshed->values.cells.size() == ClimateColumns(view).size(), "a climate row without a cell per column");
    (void)barn.ReadMessage(refreshed->row);
  }
}

// The station is 1 + choice % 8, so 1..8; choice 13 gives station 6.
inline void RunMonitor(const ControllerNode& node, uint8_t choice) {
  StationMonitor monitor(node, 1 + choice % 8);
  const Result<MonitorStatus> status = monitor.Read();
  if (!status.ok()) return;
  const std::vector<MonitorMark> marks = MarksOf(status->signal_bits);
  uint32_t marked = 0;
  for (const MonitorMark& mark : marks) marked |= uint32_t{1} << mark.bit;
  uint32_t shown_bits = 0;
  for (const MonitorMark& mark : kMonitorMarks) shown_bits |= uint32_t{1} << mark.bit;
  // The marks' bits must equal the signal bits that kMonitorMarks covers. Their count must equal
  // the popcount, so no bit is marked twice.
  fuzz::Check(marked == (status->signal_bits & shown_bits) && marks.size() == static_cast<size_t>(std::popcount(marked)),
              "the marks are not the signals set");
  // Runs from -1 to kMonitorModes inclusive, one out-of-range mode on each side. A code may come
  // only for an in-range mode other than the current one.
  for (int mode = -1; mode <= kMonitorModes; ++mode) {
    const std::optional<int> code = ModeChoiceCode(mode, status->mode);
    fuzz::Check(!code || (mode != status->mode && mode >= 0 && mode < kMonitorModes), "a mode choice that sends a code");
  }
}

// Runs screen `screen` (0-5, see kFeedingScreens) over a feeding link whose
// gateway answers from `source`.
inline constexpr int kFeedingScreens = 6;
// The link's socket factory builds an AnsweringGateway over the source, so every request is
// answered at once; give_up is 50 ms. The node is set and the worker started before a screen runs,
// and the worker is stopped after it.
inline void RunFeedingScreen(int screen, uint8_t choice, RegisterSource& source) {
  const sockaddr_in gateway = GatewayAddress();
  feednet::FeedNetTiming timing;
  timing.give_up = std::chrono::milliseconds(50);
  SilentAlerts alerts;
  feednet::FeedNetLink link(
      [&source, gateway]() -> Result<std::unique_ptr<feednet::DatagramSocket>> {
        return std::unique_ptr<feednet::DatagramSocket>(std::make_unique<AnsweringGateway>(source, gateway));
      },
      &alerts, timing);
  link.UseNode(gateway, kNode);
  fuzz::Check(link.StartFeedNetWorker(), "the worker did not start");
  const ControllerNode node(link, kNode);
  switch (screen) {
    case 0: RunTextDisplay(node, choice); break;
    case 1: RunStationActivity(node); break;
    case 2: RunStationAlarms(node); break;
    case 3: RunControllerAlarms(node); break;
    case 4: RunClimate(link, choice); break;
    // Screen 5 and any other value run the monitor.
    default: RunMonitor(node, choice); break;
  }
  link.StopFeedNetWorker();
}

}  // namespace veltrano::trugo::feeding_fuzz
