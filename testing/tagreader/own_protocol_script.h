// A reader of the own byte protocol as a script: answers the handheld's
// poll with a battery digit, 'V' with its identification, and hands over an
// armed tag: after the handheld's 'A' it acknowledges and sends the record
// letter, after the next 'b' the record itself.
#pragma once

#include <mutex>
#include <string>

namespace veltrano::tagreader {

class OwnProtocolScript {
 public:
  explicit OwnProtocolScript(char battery = '5', std::string id = "ISO RDR 2.1") : battery_(battery), id_(std::move(id)) {}

  // The answer to one byte from the handheld.
  std::string Answer(unsigned char byte);

  // Arms a tag with its record letter ('F', 'H': 17 bytes, 'I': 20 bytes)
  // and the ten hexadecimal digits. Returns what the reader sends to
  // announce it ("B").
  std::string ArmTag(char letter, const std::string& ten_hex_digits);

  // A silent reader answers nothing.
  void SetSilent(bool silent);
  void SetBattery(char battery);

  // The record for a letter: filler, the digits, CR LF.
  static std::string Record(char letter, const std::string& ten_hex_digits);

 private:
  enum class Mode { kIdle, kArmed, kRecord };
  std::mutex mutex_;
  char battery_;
  std::string id_;
  bool silent_ = false;
  Mode mode_ = Mode::kIdle;
  char letter_ = 'I';
  std::string digits_;
};

}  // namespace veltrano::tagreader
