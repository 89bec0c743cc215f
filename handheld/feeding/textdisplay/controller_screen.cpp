/*
 * Drives the remote view of one mixer on the controller reached through `node_`. Open claims the
 * view by writing the controller clock plus a lead into that mixer's remote-view slot, loads the
 * texts once and lists the mixers in use. RefreshPanel then polls the per-mixer change counter
 * and, only when it has moved, reads the status record, blanks rows whose meaning changed and
 * redraws them. Drawing leaves state behind (status_, row3_time_, row4_time_, slots_) that Tap
 * uses to decide which taps become writes, so Tap acts on the last refreshed screen.
 */
#include "handheld/feeding/textdisplay/controller_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "handheld/datastore/big_endian.h"
#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

constexpr int kNegativeFlagOffset = 2744;  // in mixer 1's block
constexpr int kRecipeOffset = 88;
constexpr int kTimeRow4Offset = 94;
constexpr int kTimeRow3Offset = 98;
constexpr int kValueByteOffset = 6;
constexpr int kRow6FloatOffset = 2364;
constexpr int kRow1FloatOffset = 2368;
constexpr int kRow0ByteA = 2373;
constexpr int kRow0ByteB = 2372;
constexpr int kFlagByteOffset = 2418;
constexpr int kTypeOffset = 7;
constexpr int kRemoteViewLead = 2560;
constexpr float kRow3Step = 15360.0f;
constexpr float kRow4Step = 256.0f;
constexpr size_t kAlarmTextSize = 44;
// Marks a typed value with no byte form; a real byte form never reaches it, since it is at most
// 99.
constexpr int kNoByte = 255;

bool OneOf(int value, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == value) return true;
  }
  return false;
}

// NaN gives 0, and other values are cut toward zero and clamped, so -2.7 gives -2 and 3e10 gives
// INT32_MAX.
int32_t WholePart(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::trunc(double{value}), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

int PanelTapColumn(int x, bool bold) {
  // Example: x = 52 gives d = 50 and column 10; in bold, d drops by 50 / 12 = 4 to 46, giving
  // column 9.
  int d = x - 2;
  if (bold) d -= d / 12;
  return d / 5;
}

TypedValue ParseTypedValue(std::string_view text) {
  TypedValue t;
  // Empty text leaves `typed` false, which turns every value write in Tap into a no-op.
  if (text.empty()) return t;
  t.typed = true;
  t.value = static_cast<float>(ParseDecimal(text.substr(0, 10)));
  // Only 0 up to below 100 has a byte form; anything else (negative ones
  // among them) never wraps into one.
  t.byte = t.value >= 0 && t.value < 100.0f ? static_cast<uint8_t>(t.value) : kNoByte;
  return t;
}

// Mixers are numbered from 1; out-of-range numbers give 255, the same as an unused mixer.
int ControllerScreen::mixer_type(int m) const { return m >= 1 && m <= kMixers ? types_[static_cast<size_t>(m)] : 255; }

std::string ControllerScreen::TypeName(int type) const {
  switch (type) {
    case 1:
    case 2: return texts_.type_names[static_cast<size_t>(type - 1)];
    case 4: return "362";
    default: return std::string();
  }
}

Status ControllerScreen::ClaimRemoteView() const {
  const Result<int32_t> clock = node_.ReadInt32(kControllerClockRegister, 0);
  if (!clock.ok()) return clock.status();
  // The addition is done unsigned so that a clock near INT32_MAX wraps instead of overflowing a
  // signed int; each mixer's slot is 4 bytes.
  const auto claim = static_cast<int32_t>(static_cast<uint32_t>(*clock) + kRemoteViewLead);
  return node_.WriteInt32(kRemoteViewRegister, int64_t{mixer_ - 1} * 4, claim);
}

Status ControllerScreen::Open() {
  // A last counter of 0 makes the first refresh after opening redraw, since any nonzero counter
  // differs from it.
  mixer_ = 1;
  last_counter_ = 0;
  Status claimed = ClaimRemoteView();
  if (!claimed.ok()) return claimed;
  if (!texts_.loaded) {
    Status loaded = LoadControllerTexts(node_, texts_);
    if (!loaded.ok()) return loaded;
  }
  const Result<int16_t> negative = node_.ReadInt16(kMixerBlockRegister, kNegativeFlagOffset);
  if (!negative.ok()) return negative.status();
  // This flag comes from mixer 1's block and decides, for every mixer, whether negative f4 values
  // are shown.
  negative_shown_ = *negative != 0;
  mixers_.clear();
  types_.fill(255);
  for (int m = 1; m <= kMixers; ++m) {
    const int64_t block = int64_t{m - 1} * kMixerBlockSize;
    std::array<uint8_t, 2> use{};
    Status read = node_.Read(kMixerBlockRegister, block, use);
    if (!read.ok()) return read;
    const Result<uint8_t> type = node_.ReadByte(kMixerBlockRegister, block + kTypeOffset);
    if (!type.ok()) return type.status();
    // A mixer counts as in use when bit 0 of its block's first byte is set and its type is 1 to 4;
    // the others keep type 255.
    if ((use[0] & 1) && *type >= 1 && *type <= 4) {
      mixers_.push_back(m);
      types_[static_cast<size_t>(m)] = *type;
    }
  }
  // Mixer 1 not in use: the screen starts on the first listed mixer, the one
  // the mixer list shows.
  if (!mixers_.empty() && mixers_.front() != 1) {
    mixer_ = mixers_.front();
    Status again = ClaimRemoteView();
    if (!again.ok()) return again;
  }
  // The cleared panel and caches make RefreshPanel draw every row.
  ClearPanel();
  return RefreshPanel();
}

Status ControllerScreen::ChangeMixer(int m) {
  const Result<int32_t> clock = node_.ReadInt32(kControllerClockRegister, 0);
  if (!clock.ok()) return clock.status();
  // Writing the bare clock, without the lead, gives up the current mixer's view.
  Status released = node_.WriteInt32(kRemoteViewRegister, int64_t{mixer_ - 1} * 4, *clock);
  // The panel is reset and the new mixer chosen even when the release failed; an out-of-range m
  // keeps the old mixer, which is then claimed again.
  ClearPanel();
  last_counter_ = 0;
  if (m >= 1 && m <= kMixers) mixer_ = m;
  if (!released.ok()) return released;
  return ClaimRemoteView();
}

void ControllerScreen::ClearPanel() {
  panel_.Clear();
  // 255 as the last value makes the next refresh treat the type, state and step as changed, unless
  // the record itself holds 255.
  last_s1_ = last_s2_ = last_s4_ = 255;
  row3_time_ = row4_time_ = false;
  alarm_shown_ = 0;
  // Resetting the last A and B forces the alarm text and flag places to be read again.
  last_ab_.reset();
  slots_ = FlagSlots{};
}

bool ControllerScreen::TakePauseChanged() {
  // Read-and-clear: each ReadRecipe sets the flag, and only the first call after it returns true.
  const bool changed = pause_changed_;
  pause_changed_ = false;
  return changed;
}

Status ControllerScreen::ReadRecipe() {
  const Result<int16_t> r = node_.ReadInt16(kMixerBlockRegister, Block(kRecipeOffset));
  if (!r.ok()) return r.status();
  recipe_ = *r;
  // State is reset before the reads, so a failed read leaves no time and no pause, though
  // pause_changed_ is still raised.
  recipe_has_time_ = false;
  pause_.reset();
  pause_changed_ = true;
  // A recipe number outside the mixer's 25 recipes has no time and no pause.
  if (recipe_ < 1 || recipe_ > kRecipes) return Status::Ok();
  // Recipe entries are 44 bytes, 25 per mixer in 1100 bytes; mixer 2, recipe 3 starts at 1188.
  const int64_t recipe = int64_t{mixer_ - 1} * 1100 + int64_t{recipe_ - 1} * 44;
  const Result<uint8_t> timed = node_.ReadByte(kRecipeRegister, recipe + 19);
  if (!timed.ok()) return timed.status();
  // The int16 at offset 12 is consulted only when byte 19 is zero, and a value of 1 or more gives
  // the recipe a time.
  if (*timed == 0) {
    const Result<int16_t> time = node_.ReadInt16(kRecipeRegister, recipe + 12);
    if (!time.ok()) return time.status();
    recipe_has_time_ = *time >= 1;
  }
  // Pauses are int16 values, 25 per mixer in 50 bytes.
  const Result<int16_t> pause = node_.ReadInt16(kPauseRegister, int64_t{mixer_ - 1} * 50 + int64_t{recipe_ - 1} * 2);
  if (!pause.ok()) return pause.status();
  pause_ = *pause;
  return Status::Ok();
}

Status ControllerScreen::WritePause(int value) {
  if (value < 0 || value > kPauseMax) return Status::InvalidArgument("the pause is a whole number from 0 to 999");
  if (recipe_ < 1 || recipe_ > kRecipes) return Status::InvalidArgument("the mixer has no current recipe");
  Status written =
      node_.WriteInt16(kPauseRegister, int64_t{mixer_ - 1} * 50 + int64_t{recipe_ - 1} * 2, static_cast<int16_t>(value));
  // The cached pause follows the controller only after a successful write.
  if (written.ok()) pause_ = static_cast<int16_t>(value);
  return written;
}

Status ControllerScreen::RefreshPanel() {
  std::array<uint8_t, kMixers> counters{};
  Status read = node_.Read(kChangeCounterRegister, 0, counters);
  if (!read.ok()) return read;
  // A counter of 0 means there is no record to show and an unchanged one means nothing new, so
  // both skip the read.
  const uint8_t counter = counters[static_cast<size_t>(mixer_ - 1)];
  if (counter == 0 || counter == last_counter_) return Status::Ok();
  std::array<uint8_t, kMixerStatusSize> record{};
  read = node_.Read(kMixerStatusRegister, int64_t{mixer_ - 1} * kMixerStatusSize, record);
  if (!read.ok()) return read;
  // The counter is recorded only after the read has succeeded, so a failed read is retried on the
  // next call.
  last_counter_ = counter;
  const MixerStatus s = ParseMixerStatus(record);
  status_ = s;

  // s10 selects the alarm text; rows 6 to 8 are blanked whenever an alarm appears or clears so
  // that alarm and step rows do not mix.
  if (s.s10 != 0 && alarm_shown_ == 0) {
    for (int r = 6; r <= 8; ++r) panel_.BlankRow(r);
    alarm_shown_ = s.s10;
  } else if (s.s10 == 0 && alarm_shown_ != 0) {
    for (int r = 6; r <= 8; ++r) panel_.BlankRow(r);
    alarm_shown_ = 0;
    last_ab_.reset();
  }
  // A change of s4 redraws the type name and re-reads the recipe; last_s4_ is updated only after
  // that succeeds, so a failed read is tried again.
  if (s.s4 != last_s4_) {
    panel_.Put(0, 0, TypeName(mixer_type(mixer_)));
    Status recipe = ReadRecipe();
    if (!recipe.ok()) return recipe;
    last_s4_ = s.s4;
  }
  if (s.s1 != last_s1_ || s.s2 != last_s2_) {
    // A new state or step invalidates rows 2 to 8; clearing the time flags also stops taps on the
    // old time fields until the new rows set them again.
    for (int r = 2; r <= 8; ++r) panel_.BlankRow(r);
    row3_time_ = row4_time_ = false;
    // The alarm rows were blanked with the rest: drawn again below.
    last_ab_.reset();
    last_s1_ = s.s1;
    last_s2_ = s.s2;
  }
  // DrawAlarm runs after the rows, so its text and row-6 value lie on top of them.
  DrawRows(s);
  if (alarm_shown_ != 0) return DrawAlarm(s);
  return Status::Ok();
}

void ControllerScreen::DrawRows(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  PanelWriter(panel_, 0, 13) << t.Label(2) << PanelFormat("%3d", s.s4) << " ";
  PanelWriter(panel_, 0, 31) << t.Label(3) << PanelFormat("%3d ", s.s3 / 10) << t.Label(0)
                             << PanelFormat("%2d", s.s3 % 10);
  float f4 = s.f4;
  // Values between -0.5 and 0.5 show as 0, so "-0" never appears; other negative values show only
  // when the negative flag is set.
  if ((f4 < 0 && !negative_shown_) || (f4 > -0.5f && f4 < 0.5f)) f4 = 0;
  panel_.Put(1, 0, t.Label(4));
  PanelWriter row1(panel_, 1, 12);
  row1 << PanelFormat("%5.0f", double{f4});
  if (s.s1 != 0) {
    // "%.2d" prints at least two digits, so 5 shows as "05".
    row1.Blanks(3) << t.Label(5) << " " << PanelFormat("%.2d", s.s5) << "." << PanelFormat("%.2d", s.s6) << " ";
  } else {
    // With no state, the blanks overwrite what the state part held.
    row1.Blanks(25);
  }
  DrawRow2(s);
  DrawRow3(s);
  DrawRows4And5(s);
}

void ControllerScreen::DrawRow2(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  PanelWriter w(panel_, 2, 0);
  w << t.State(s.s1);
  if (s.s1 == 1 && s.w1 > 0) {
    // An s7 above 4 writes no label here.
    if (s.s7 <= 2) w.Blanks(3).Padded(t.submode, 6);
    else if (s.s7 == 3) w.Blanks(5).Padded(t.Label(6), 4);
    else if (s.s7 == 4) w.Blanks(2).Padded(t.Label(7), 7);
    w.Blanks(1).Padded(t.Label(1), 2) << PanelFormat(" %4d", s.w1) << " ";
  } else if (s.s1 != 1 && s.s1 != 6) {
    // States 1 and 6 skip these blanks; state 1 with a w1 of 0 or less writes nothing here.
    w.Blanks(18);
  }
  if (OneOf(s.s1, {1, 3, 4, 6})) {
    if (s.s1 == 4) w.Blanks(12);
    if (s.s1 == 6) w.Blanks(1);
    // Label numbers beyond T35 show "???".
    if (s.s8 != 0) w << t.Label(7 + s.s8) << PanelFormat("%2d", s.w2) << " ";
    else w.Blanks(15);
  } else {
    w.Blanks(15);
  }
}

void ControllerScreen::DrawRow3(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  PanelWriter w(panel_, 3, 0);
  w << t.Step(s.s2);
  if (OneOf(s.s2, {10, 11, 12, 13, 15, 16, 18, 21, 23, 31})) {
    w << PanelFormat("%3d", s.s9) << " ";
  } else if (s.s2 == 29 || s.s2 == 30) {
    char text[16];
    // Steps 29 and 30 show s9 as tens and units, so 25 shows as " 2/5".
    std::snprintf(text, sizeof text, " %d/%d", s.s9 / 10, s.s9 % 10);
    w << text << " ";
  }
  if (OneOf(s.s2, {11, 20, 23}) && alarm_shown_ == 0) w.Blanks(1);
  if (s.s1 == 1 && recipe_has_time_) {
    // A negative f6 shows as -1, since -60 / 60 is -1.
    const float f6 = s.f6 < 0 ? -60.0f : s.f6;
    PanelWriter(panel_, 3, 25) << t.Label(10) << PanelFormat("%4.0f", double{f6 / 60}) << t.Label(11);
    // Enables taps on columns 37 to 39 of row 3.
    row3_time_ = true;
  }
}

void ControllerScreen::DrawAsStep3(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  PanelWriter(panel_, 4, 0) << t.Label(17) << PanelFormat("%6.0f", double{s.f5}) << t.Label(18);
  // Enables taps on columns 16 to 20 of row 4.
  row4_time_ = true;
}

void ControllerScreen::DrawRows4And5(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  switch (s.s2) {
    case 1:
      // Negative f1 and f2 show as 0.
      PanelWriter(panel_, 4, 0) << t.Label(12) << PanelFormat("%3.0f", double{std::max(s.f1, 0.0f)}) << t.Label(13)
                                << PanelFormat("%3.0f", double{std::max(s.f2, 0.0f)}) << " ";
      return;
    case 8:
      if (s.s7 == 1) {
        panel_.Put(4, 0, t.step8_heading_first);
        // Column 0 of row 5 is kept.
        panel_.BlankRow(5, 1);
        panel_.Put(5, 1, PanelNumber(s.f3));
        panel_.Put(5, 13, PanelNumber(s.f1));
        panel_.Put(5, 23, PanelNumber(s.f2 - s.f1));
        panel_.Put(5, 35, PanelNumber(s.f2));
      } else {
        panel_.Put(4, 0, t.step8_heading_other);
        panel_.Put(5, 1, PanelNumber(s.f1));
        panel_.Put(5, 12, PanelNumber(s.f2));
        panel_.Put(5, 22, PanelNumber(s.f3));
      }
      // Row 6 belongs to the alarm text while an alarm is shown.
      if (alarm_shown_ == 0) {
        PanelWriter(panel_, 6, 0) << t.Label(15) << PanelFormat("%6.1f", std::fabs(double{s.f7}) / 3600) << t.Label(16);
      }
      return;
    case 10: case 11: case 15: case 16: case 17: case 20:
      if (s.f1 > 0) {
        PanelWriter w(panel_, 4, 0);
        w << t.Label(19) << PanelNumber(s.f1) << t.Label(20) << PanelNumber(s.f2);
        // Step 20 draws a "0" in row 5, where a typed 1 at column 18 sets a flag bit through Tap.
        if (s.s2 == 20) PanelWriter(panel_, 5, 0) << t.Label(21) << "0";
        w << " ";
      } else if (s.s2 != 10) {
        DrawAsStep3(s);
      }
      return;
    case 3: case 4: case 12: case 13: case 14:
      DrawAsStep3(s);
      return;
    case 19: case 33:
      if (s.f1 > 0) {
        PanelWriter(panel_, 4, 0) << t.Label(22) << PanelNumber(s.f1) << t.Label(23) << PanelNumber(s.f2);
      } else {
        DrawAsStep3(s);
      }
      return;
    case 25: case 28:
      panel_.Put(4, 0, t.heading_25_28);
      panel_.Put(5, 2, PanelNumber(s.f1));
      panel_.Put(5, 33, PanelNumber(s.f2));
      return;
    default:
      return;
  }
}

Status ControllerScreen::DrawAlarm(const MixerStatus& s) {
  const ControllerTexts& t = texts_;
  // The alarm text and flag places are read again only when A or B has changed or the cache was
  // reset.
  if (!last_ab_ || last_ab_->first != s.a || last_ab_->second != s.b) {
    std::array<uint8_t, kAlarmTextSize> raw{};
    // Alarm entries are 118 bytes with the text 2 bytes in; alarm 1 starts at 0 and alarm 2 at
    // 118.
    Status read = node_.Read(kAlarmTextRegister, int64_t{alarm_shown_ - 1} * 118 + 2, raw);
    if (!read.ok()) return read;
    last_ab_ = std::make_pair(s.a, s.b);
    // One element more than the raw text keeps a terminating NUL for Put.
    std::array<char, kAlarmTextSize + 1> text{};
    CopyOemText(text, raw);
    panel_.Put(6, 0, text.data());
    slots_ = ComputeFlagSlots(s.a, s.b);
    for (int k = 0; k < 6; ++k) {
      // Places 0 to 2 go to row 7 and places 3 to 5 to row 8, at columns 0, 15 and 30; place 4,
      // for example, lands at row 8, column 15.
      panel_.Put(7 + k / 3, (k % 3) * 15, FlagSlotText(slots_.places[static_cast<size_t>(k)], t));
    }
  }
  if (slots_.row6_value) {
    // The row-6 value is read on every refresh, not only when A or B changes.
    const Result<float> value = node_.ReadFloat(kMixerBlockRegister, Block(kRow6FloatOffset));
    if (!value.ok()) return value.status();
    PanelWriter(panel_, 6, 0) << t.Label(33) << PanelFormat("%5.0f", double{*value}) << t.Label(34)
                              << PanelFormat("%2d", s.s3) << " ";
  }
  return Status::Ok();
}

// Example: a typed 2 adds 512 to the clock on row 4 and 30720 on row 3; a float holds whole
// numbers exactly only up to 2^24, so larger clocks are rounded before WholePart.
Result<int32_t> ControllerScreen::ClockPlus(float step, float typed) const {
  const Result<int32_t> clock = node_.ReadInt32(kControllerClockRegister, 0);
  if (!clock.ok()) return clock.status();
  // Single precision, as the controller's own panel computes it.
  return WholePart(static_cast<float>(*clock) + step * typed);
}

Status ControllerScreen::SwitchFlag(int slot) const {
  const FlagSlot& f = slots_.places[static_cast<size_t>(slot)];
  // An empty place writes nothing.
  if (!f.flag) return Status::Ok();
  // The third byte asks for the opposite state: 0 for an active flag, 1 for an inactive one.
  const std::array<uint8_t, 3> command = {static_cast<uint8_t>(mixer_), static_cast<uint8_t>(*f.flag),
                                          static_cast<uint8_t>(f.active ? 0 : 1)};
  return node_.Write(kFlagCommandRegister, int64_t{mixer_ - 1} * 4, command);
}

Status ControllerScreen::Tap(int row, int column, const TypedValue& typed) {
  const MixerStatus& s = status_;
  const bool alarm = alarm_shown_ != 0;
  const bool has_byte = typed.typed && typed.byte != kNoByte;
  // Columns 0 to 11, 15 to 26 and 30 onward map to the first, second and third place; taps in the
  // gaps between them give none.
  auto slot_of = [&](int first) -> std::optional<int> {
    if (column <= 11) return first;
    if (column >= 15 && column <= 26) return first + 1;
    if (column >= 30) return first + 2;
    return std::nullopt;
  };
  switch (row) {
    // Row-0 bytes can be typed only when the state s1 is 0, at columns 37 and 41.
    case 0:
      // A typed value without a byte form (100 or more, or negative) is not
      // written as a byte.
      if (has_byte && s.s1 == 0 && column == 37) return node_.WriteByte(kMixerBlockRegister, Block(kRow0ByteA), typed.byte);
      if (has_byte && s.s1 == 0 && column == 41) return node_.WriteByte(kMixerBlockRegister, Block(kRow0ByteB), typed.byte);
      return Status::Ok();
    case 1:
      // The row-1 float can be set only at step 0 and with no alarm shown.
      if (typed.typed && s.s2 == 0 && !alarm && column >= 13 && column <= 17) {
        return node_.WriteFloat(kMixerBlockRegister, Block(kRow1FloatOffset), typed.value);
      }
      return Status::Ok();
    case 3:
    case 4: {
      const bool row3 = row == 3;
      const bool wanted = row3 ? row3_time_ && column >= 37 && column <= 39 : row4_time_ && column >= 16 && column <= 20;
      if (!typed.typed || !wanted) return Status::Ok();
      // The typed value is scaled by the row's step and added to the controller clock, giving the
      // stamp written for that row.
      const Result<int32_t> stamp = ClockPlus(row3 ? kRow3Step : kRow4Step, typed.value);
      if (!stamp.ok()) return stamp.status();
      return node_.WriteInt32(kMixerBlockRegister, Block(row3 ? kTimeRow3Offset : kTimeRow4Offset), *stamp);
    }
    case 5:
      // Only a typed 1 at column 18 during step 20 raises bit 0x10 of the flag byte.
      if (typed.typed && s.s2 == 20 && typed.byte == 1 && column == 18) {
        const std::array<uint8_t, 1> mask = {0x10};
        return node_.link().SetNodeRegisterBits(node_.node(), kMixerBlockRegister,
                                                static_cast<uint16_t>(Block(kFlagByteOffset)), mask);
      }
      return Status::Ok();
    case 7:
      if (alarm) {
        // Row 7 holds places 0 to 2.
        if (const std::optional<int> slot = slot_of(0)) return SwitchFlag(*slot);
      }
      return Status::Ok();
    case 8:
      if (!alarm) return Status::Ok();
      // While the row-6 value is shown, its number fields take precedence; other taps on row 8 go
      // to places 3 to 5.
      if (typed.typed && slots_.row6_value && column >= 9 && column <= 13) {
        return node_.WriteFloat(kMixerBlockRegister, Block(kRow6FloatOffset), typed.value);
      }
      if (has_byte && slots_.row6_value && column >= 28 && column <= 29) {
        return node_.WriteByte(kMixerBlockRegister, Block(kValueByteOffset), typed.byte);
      }
      if (const std::optional<int> slot = slot_of(3)) return SwitchFlag(*slot);
      return Status::Ok();
    default:
      return Status::Ok();
  }
}

}  // namespace veltrano::trugo
