/*
 * Replays the reader's side of the byte protocol under one mutex. Answer moves an armed tag from
 * idle through armed to record mode, while ArmTag, SetSilent and SetBattery may be called from the
 * test thread during serving.
 */
#include "testing/tagreader/own_protocol_script.h"

namespace veltrano::tagreader {

std::string OwnProtocolScript::Record(char letter, const std::string& ten_hex_digits) {
  // 'I' records are 20 bytes and every other letter 17; twelve bytes are the ten digits plus CR
  // LF, so 'F' gets 5 dots and 'I' gets 8.
  const size_t size = letter == 'I' ? 20 : 17;
  return std::string(size - 12, '.') + ten_hex_digits + "\r\n";
}

std::string OwnProtocolScript::Answer(unsigned char byte) {
  std::lock_guard lock(mutex_);
  // Silence wins over every mode and leaves the mode where it was, so an armed tag resumes once
  // speaking is turned back on.
  if (silent_) return {};
  switch (byte) {
    case 'b':
      if (mode_ == Mode::kRecord) {
        mode_ = Mode::kIdle;
        return Record(letter_, digits_) + "Z";  // one byte more, which the handheld drops
      }
      return std::string(1, battery_);
    case 'A':
      if (mode_ == Mode::kArmed) {
        mode_ = Mode::kRecord;
        return std::string("A") + letter_;
      }
      return {};
    case 'V':
      return id_ + "\r\n";
    default:
      return {};
  }
}

std::string OwnProtocolScript::ArmTag(char letter, const std::string& ten_hex_digits) {
  std::lock_guard lock(mutex_);
  mode_ = Mode::kArmed;
  letter_ = letter;
  digits_ = ten_hex_digits;
  return "B";
}

void OwnProtocolScript::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  silent_ = silent;
}

void OwnProtocolScript::SetBattery(char battery) {
  std::lock_guard lock(mutex_);
  battery_ = battery;
}

}  // namespace veltrano::tagreader
