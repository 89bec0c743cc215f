// The MultiReader: checksummed frames both ways (reader_multi_frame.h). The
// handheld asks for the voltage after every second of silence, so a reader
// that stops answering is noticed; key 1 starts a read.
#include <cstdio>

#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_tag_number.h"
#include "platform/base/byte_order.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

// RetryVoltage does nothing until more than this many milliseconds have passed since the handheld
// last wrote, so silence is always measured from the last write.
constexpr int32_t kSilenceMs = 1000;
// retry_count_ is reset whenever a frame's start byte arrives. The first silent second raises it
// to 1 and sends one more request; the next raises it to 2 and drops the link.
constexpr int kVoltageTries = 2;
// A pending read may take this long after the last write. After that the handheld abandons it,
// returns to kReaderReading and asks for the voltage.
constexpr int32_t kReadWaitMs = 3500;
// Keys arriving within this many milliseconds of the last accepted key are ignored, and a rejected
// key does not move last_key_time_.
constexpr uint32_t kKeyRepeatMs = 200;
constexpr int kReadKey = 1;
constexpr size_t kVoltageTextAt = 17;  // behind "MultiReader 0.9: "
// A read answer: data byte 1 is the tag letter (or 'N'), the last ten bytes
// are the national identity's hexadecimal digits, and for the text formats
// the country code's three digits stand at n-14..n-12.
constexpr size_t kTagAnswerMin = 12;
// Byte 0, the letter, three country digits, one more byte and ten id digits make 16, so n-14 is at
// least 2. The other formats need byte 0, the letter and the ten digits, 12 in all. A numeric
// answer needs byte 0, 'N' and one digit.
constexpr size_t kIsoTextAnswerMin = 16;
constexpr size_t kNumberAnswerMin = 3;

// These are the two formats whose answer carries a country code and is published as text.
bool TextFormat(int16_t format) { return format == kTagFormat15Digits || format == kTagFormat12Digits; }

// Scales the first two data bytes, read little-endian, from 0..1023 onto 0..5 V: a raw 800 gives
// 4000/1023 = 3.91 V. FrameUsable guarantees both bytes exist.
double Volts(const std::vector<uint8_t>& data) { return LoadLeU16(data.data()) * 5.0 / 1023.0; }

// Level 0 is the fullest and each bound is exclusive: 3.91 V gives 0, 3.67 V gives 1, 3.42 V gives
// 2, and 3.40 V or less gives 3.
int16_t BatteryLevel(double volts) {
  if (volts > 3.8) return 0;
  if (volts > 3.6) return 1;
  if (volts > 3.4) return 2;
  return 3;
}

}  // namespace

// Returns nullopt on a missing start byte, a short read, a bad header, an oversized length, a bad
// data sum or a too-short payload; callers treat each of these like silence.
std::optional<IsoReader::Frame> IsoReader::ReadMultiFrame() {
  const auto start = ReadByte();
  if (start != multi_frame::kStart) return std::nullopt;
  // Any start byte counts as a sign of life, even if the rest of the frame then fails.
  retry_count_ = 0;
  std::array<uint8_t, multi_frame::kHeaderSize> head{};
  head[0] = *start;
  if (ReadBytes(std::span<uint8_t>(head.data() + 1, head.size() - 1)) != head.size() - 1) return std::nullopt;
  const auto header = DecodeMultiHeader(head);
  if (!header) return std::nullopt;
  // The tag format is captured on arrival, so FrameUsable and TakeReadAnswer both use it even if
  // the settings change while the frame is handled.
  Frame frame{*header, {}, tag_format_.load()};
  if (header->n > 0) {
    // An oversized length is refused before any body is read.
    if (header->n > multi_frame::kMaxReceivedData) return std::nullopt;
    // The buffer holds the payload followed by its sum bytes; the sum is checked over both, then
    // the sum bytes are cut off.
    std::vector<uint8_t> rest(header->n + multi_frame::kDataSumSize);
    if (ReadBytes(rest) != rest.size() || !MultiDataSumMatches(*header, rest)) return std::nullopt;
    rest.resize(header->n);
    frame.data = std::move(rest);
  }
  if (!FrameUsable(frame)) return std::nullopt;
  return frame;
}

// Only voltage, key and read answers are length-checked; any other frame passes.
bool IsoReader::FrameUsable(const Frame& frame) {
  // A frame too short for what its command carries is a bad frame.
  const size_t n = frame.data.size();
  const char cls = frame.header.frame_class;
  const char command = frame.header.command;
  if (cls == multi_frame::kClassRequest && command == multi_frame::kVoltage) return n >= 2;
  if (cls == multi_frame::kClassCommand && command == multi_frame::kKey) return n >= 1;
  if (cls == multi_frame::kClassCommand && command == multi_frame::kReadTag) {
    // A one-byte read answer is the reader's timeout.
    if (n == 1) return true;
    if (n >= 2 && frame.data[1] == 'N') return n >= kNumberAnswerMin;
    // Anything else, including an empty answer, must hold the full layout for the captured format:
    // 16 bytes for the text formats, 12 otherwise.
    return n >= (TextFormat(frame.tag_format) ? kIsoTextAnswerMin : kTagAnswerMin);
  }
  return true;
}

void IsoReader::RetryVoltage() {
  if (ms_since_write_ <= kSilenceMs) return;
  if (++retry_count_ < kVoltageTries) {
    SendMultiFrame(multi_frame::kClassRequest, multi_frame::kVoltage);
  } else {
    LinkLost();
  }
}

// battery_ is set on every answer. The id text is rewritten and WM_READER_STATE posted only on
// connect or when the level changes, so raw 800 then 801 (both level 0) posts once.
void IsoReader::TakeVoltage(const Frame& frame, bool first) {
  const double volts = Volts(frame.data);
  const int16_t level = BatteryLevel(volts);
  battery_ = level;
  if (!first && level == last_battery_) return;
  char text[16];
  std::snprintf(text, sizeof text, "(%4.2fV)", volts);
  {
    std::lock_guard lock(text_mutex_);
    // Cutting or padding to kVoltageTextAt removes the previous voltage, so each update replaces
    // it rather than appending.
    id_text_.resize(kVoltageTextAt, ' ');
    id_text_ += text;
  }
  last_battery_ = level;
  Post(ui::WM_READER_STATE);
}

void IsoReader::TakeKey(const Frame& frame) {
  const uint32_t now = Now();
  // Unsigned subtraction keeps the gap correct when the millisecond counter wraps.
  if (standby_flag_ || now - last_key_time_ <= kKeyRepeatMs) return;
  last_key_time_ = now;
  key_ = frame.data[0];
  // Key 1 is never posted: it announces a read, sends kReadOver, shows "Read tag" and sends the
  // read command. Key 0 is stored but not posted.
  if (key_ == kReadKey) {
    SetState(kReaderTagAnnounced);
    SendMultiFrame(multi_frame::kClassCommand, multi_frame::kReadOver);
    ClearDisplay();
    ShowText(0, 0, "Read tag", 0);
    SendReadCommand();
  } else if (key_ != 0) {
    Post(ui::WM_READER_KEY);
  }
}

void IsoReader::TakeReadAnswer(const Frame& frame) {
  // kReadOver goes out before the answer is examined, on every path.
  SendMultiFrame(multi_frame::kClassCommand, multi_frame::kReadOver);
  const std::vector<uint8_t>& data = frame.data;
  const size_t n = data.size();
  if (n == 1) {  // the reader found nothing in time
    SetState(kReaderReading);
    key_ = 0;
    ShowText(0, 0, "Timeout!", 0);
    SetIndicator(light_mode::kFlash);
    return;
  }
  if (data[1] == 'N') {
    SetState(kReaderReading);
    // The digits start after byte 0 and 'N'; FrameUsable ensured at least one is present.
    const std::string_view digits(reinterpret_cast<const char*>(data.data()) + 2, n - 2);
    PublishTag(AtolText(digits), std::nullopt, std::nullopt);
    ClearDisplay();
    SetIndicator(light_mode::kExtreme);
    Post(ui::WM_READER_TAG);
    return;
  }
  const char letter = static_cast<char>(data[1]);
  const char* bytes = reinterpret_cast<const char*>(data.data());
  TagDigits digits = SplitHexTag(std::string_view(bytes + n - 10, 10));
  const int16_t format = frame.tag_format;
  int32_t number;
  if (TextFormat(format)) {
    // These are the three hexadecimal country digits before the id, so "0D0" gives 208.
    const int country = static_cast<int>(HexTagValue(std::string_view(bytes + n - 14, 3)) & 0xFFFFF);
    const std::string text =
        format == kTagFormat15Digits ? IsoTagText15(country, digits) : IsoTagText12(digits);
    // Text formats publish 1 for any nonzero country or id, and 0 for all zeros.
    number = (country != 0 || digits.high != 0 || digits.low != 0) ? 1 : 0;
    PublishTag(number, digits, text);
  } else {
    // Only the high part's last six decimal digits reach TagNumberRule.
    digits.high %= 1000000;
    number = TagNumberRule(format, digits.high, digits.low, letter);
    PublishTag(number, digits, std::nullopt);
  }
  // The state stays kReaderTagAnnounced and nothing is posted.
  if (number == 0) {  // nothing read yet: ask again
    SendReadCommand();
    return;
  }
  SetState(kReaderReading);
  ClearDisplay();
  SetIndicator(light_mode::kExtreme);
  Post(ui::WM_READER_TAG);
}

// Handles at most one frame per call; a frame that fails to read counts as no frame.
void IsoReader::PollMultiReader() {
  const auto frame = ReadMultiFrame();
  // Reading may have closed the port, in which case nothing more is done.
  if (!port_open()) return;
  const auto is = [&](char cls, char command) {
    return frame && frame->header.frame_class == cls && frame->header.command == command;
  };
  switch (state_.load()) {
    case kReaderStandby:
      if (standby_flag_) return;  // frames are dropped
      if (is(multi_frame::kClassRequest, multi_frame::kVoltage)) {
        SetState(kReaderReading);
        key_ = 0;
        ClearDisplay();
        ShowText(0, 0, "Ready!", 0);
        SetIndicator(light_mode::kFlash);
        TakeVoltage(*frame, true);
      } else if (!frame) {
        RetryVoltage();
      }
      return;
    case kReaderReading:
      if (!frame) {
        RetryVoltage();
      } else if (is(multi_frame::kClassRequest, multi_frame::kVoltage)) {
        TakeVoltage(*frame, false);
      } else if (is(multi_frame::kClassCommand, multi_frame::kKey)) {
        TakeKey(*frame);
      }
      return;
    case kReaderTagAnnounced:
      // Silence, bad frames, and voltage or key frames alike are ignored while a read is pending.
      // After kReadWaitMs the read is abandoned and the voltage check resumes.
      if (!is(multi_frame::kClassCommand, multi_frame::kReadTag)) {
        if (ms_since_write_ > kReadWaitMs) {
          SetState(kReaderReading);
          SendMultiFrame(multi_frame::kClassRequest, multi_frame::kVoltage);
        }
        return;
      }
      TakeReadAnswer(*frame);
      return;
    default:
      return;
  }
}

}  // namespace veltrano::trugo
