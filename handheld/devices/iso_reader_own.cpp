// The own byte protocol: single bytes both ways. From the handheld 'b' poll,
// 'A' acknowledge, '1' record received, 'f' after a no-tag letter, 'V'
// identification; from the reader a battery digit, 'B' tag present, 'A',
// 'F'/'H' + 17-byte record, 'I' + 20-byte record, 'N' no tag.
#include "handheld/devices/iso_reader.h"

#include <array>

#include "handheld/devices/reader_tag_number.h"
#include "platform/base/byte_order.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

constexpr uint8_t kPoll = 'b';
constexpr uint8_t kAck = 'A';
constexpr uint8_t kRecordReceived = '1';
constexpr uint8_t kNoTagSeen = 'f';
constexpr uint8_t kIdentify = 'V';
constexpr uint8_t kTagPresent = 'B';
constexpr uint8_t kNoTag = 'N';
constexpr size_t kShortRecord = 17;  // after 'F' or 'H'
constexpr size_t kLongRecord = 20;   // after 'I'
constexpr size_t kIdAnswerMax = 23;
constexpr int32_t kPollEveryMs = 1000;
constexpr int32_t kAckWaitMs = 300;
constexpr int32_t kRecordWaitMs = 5001;
constexpr size_t kMaxRecord = 29;

}  // namespace

std::optional<uint8_t> IsoReader::PollForAnswer() {
  SendByte(kPoll);
  Pause(25);
  auto answer = ReadByte();
  if (!answer && port_open()) {
    Pause(50);
    answer = ReadByte();
  }
  return answer;
}

void IsoReader::ServeIdRequest() {
  if (!id_request_) return;
  SendByte(kIdentify);
  std::array<uint8_t, kIdAnswerMax> answer{};
  const size_t got = ReadBytes(answer);
  // The answer ends with two line-end bytes; an answer shorter than that
  // carries no text.
  SetIdText(got >= 2 ? FixedTextView(answer.data(), got - 2) : std::string_view());
  id_request_ = false;
}

void IsoReader::PollOwnProtocol() {
  switch (state_.load()) {
    case kReaderStandby: {
      if (standby_flag_) {
        ServeIdRequest();
        return;
      }
      auto first = ReadByte();
      if (!port_open()) return;
      if (!first) first = PollForAnswer();
      if (!port_open()) return;
      if (!first) {
        LinkLost();
        return;
      }
      SetState(kReaderReading);
      battery_ = static_cast<int16_t>(*first - '0');
      last_battery_ = battery_;
      Post(ui::WM_READER_STATE);
      SetIndicator(light_mode::kFlash);
      return;
    }
    case kReaderReading: {
      const auto byte = ReadByte();
      if (!port_open()) return;
      if (byte == kTagPresent) {
        SetState(kReaderTagAnnounced);
        SendByte(kAck);
        return;
      }
      if (ms_since_write_ < kPollEveryMs) {
        ServeIdRequest();
        return;
      }
      const auto answer = PollForAnswer();
      if (!port_open()) return;
      if (!answer) {
        LinkLost();
        return;
      }
      std::optional<int16_t> level;
      if (*answer == kTagPresent) {
        if (const auto digit = ReadByte()) level = static_cast<int16_t>(*digit - '0');
        SetState(kReaderTagAnnounced);
        SendByte(kAck);
      } else {
        level = static_cast<int16_t>(*answer - '0');
      }
      // A 'B' without its battery digit keeps the level as it was.
      if (level) {
        battery_ = *level;
        if (*level != last_battery_) {
          last_battery_ = *level;
          Post(ui::WM_READER_STATE);
        }
      }
      return;
    }
    case kReaderTagAnnounced:
    case kReaderAckRepeated: {
      id_request_ = false;
      const auto byte = ReadByte();
      if (!port_open()) return;
      if (byte == kAck) {
        SetState(kReaderAcknowledged);
      } else if (!byte && ms_since_write_ > kAckWaitMs) {
        if (state_ == kReaderTagAnnounced) {
          SendByte(kAck);
          SetState(kReaderAckRepeated);
        } else {
          LinkLost();
        }
      }
      return;
    }
    case kReaderAcknowledged: {
      id_request_ = false;
      const auto byte = ReadByte();
      if (!port_open()) return;
      if (!byte) {
        if (ms_since_write_ >= kRecordWaitMs) LinkLost();
        return;
      }
      if (*byte == 'F' || *byte == 'H') {
        ReceiveOwnTag(kShortRecord, static_cast<char>(*byte));
      } else if (*byte == 'I') {
        ReceiveOwnTag(kLongRecord, static_cast<char>(*byte));
      } else if (*byte == kNoTag) {
        SetState(kReaderReading);
        SendByte(kNoTagSeen);
      }
      return;
    }
    default:
      return;
  }
}

void IsoReader::ReceiveOwnTag(size_t record_size, char letter) {
  SendByte(kPoll);
  std::array<uint8_t, kMaxRecord> record{};
  const size_t got = ReadBytes(std::span<uint8_t>(record.data(), record_size));
  if (!port_open()) return;
  if (got < record_size) {
    LinkLost();
    return;
  }
  SetState(kReaderReading);
  SendByte(kRecordReceived);
  // The ten hexadecimal digits end two bytes before the record's end.
  const std::string_view digits(reinterpret_cast<const char*>(record.data()) + record_size - 12, 10);
  TagDigits split = SplitHexTag(digits);
  split.high %= 1000000;
  PublishTag(TagNumberRule(tag_format_.load(), split.high, split.low, letter), split, std::nullopt);
  Post(ui::WM_READER_TAG);
  ReadByte();  // the record's last byte, not used
}

}  // namespace veltrano::trugo
