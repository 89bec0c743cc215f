// The line readers (Allflex, Destron DTR-1, PSION AIR200): one byte per
// step, assembled into lines; a finished line is a tag. They report no
// battery and do not watch for silence.
#include "handheld/devices/iso_reader.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

void IsoReader::PollLineReader() {
  const int16_t kind = kind_.load();
  if (state_ == kReaderStandby) {
    if (standby_flag_) return;
    SetState(kReaderReading);
    battery_ = kind == kReaderPsion ? 0 : 1;
    last_battery_ = battery_;
    Post(ui::WM_READER_STATE);
    return;
  }
  if (state_ != kReaderReading || !line_) return;
  const auto byte = ReadByte();
  if (!byte) return;
  const auto line = line_->Feed(*byte);
  if (!line) return;
  const LineTag tag = ApplyLineRule(kind, tag_format_.load(), *line);
  if (kind == kReaderAllflex) SetIdText(*line);
  PublishTag(tag.number, tag.digits, tag.text);
  if (kind == kReaderPsion) ClosePort();  // one tag per triggered read
  Post(ui::WM_READER_TAG);
}

}  // namespace veltrano::trugo
