/*
 * Builds the text form of the controller's front panel. It decodes the big-endian mixer status
 * record, formats panel numbers and holds the character grid that PanelWriter fills from left to
 * right. It also works out which alarm flags go into the six flag places and how each is labelled.
 * ControllerScreen combines these: status fields pick the texts, PanelWriter lays them into rows,
 * and the flag places come from ComputeFlagSlots and then FlagSlotText.
 */
#include "handheld/feeding/textdisplay/controller_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "handheld/datastore/big_endian.h"

namespace veltrano::trugo {

MixerStatus ParseMixerStatus(std::span<const uint8_t> r) {
  MixerStatus s;
  // A record shorter than 56 bytes leaves every field zero.
  if (r.size() < kMixerStatusSize) return s;
  // All multi-byte fields are big-endian; bytes 4 and 5 are skipped and nothing after byte 49 is
  // read.
  s.a = static_cast<uint16_t>(GetBigEndian16(&r[0]));
  s.s1 = r[2];
  s.s2 = r[3];
  s.w1 = GetBigEndian16(&r[6]);
  s.w2 = GetBigEndian16(&r[8]);
  s.f1 = GetBigEndianFloat(&r[10]);
  s.f2 = GetBigEndianFloat(&r[14]);
  s.f3 = GetBigEndianFloat(&r[18]);
  s.b = static_cast<uint16_t>(GetBigEndian32(&r[22]) & 0xFFFF);
  s.s3 = r[26];
  s.s4 = r[27];
  s.s5 = r[28];
  s.s6 = r[29];
  s.s7 = r[30];
  s.s8 = r[31];
  s.s9 = r[32];
  s.s10 = r[33];
  s.f4 = GetBigEndianFloat(&r[34]);
  s.f5 = GetBigEndianFloat(&r[38]);
  s.f6 = GetBigEndianFloat(&r[42]);
  s.f7 = GetBigEndianFloat(&r[46]);
  return s;
}

std::string PanelFormat(const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string PanelFormat(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string PanelNumber(float x) {
  const double a = std::fabs(x);
  // For example, 3.14159 prints as "3.1416 ", 123.4 as "123.40 " and -5.5 as "-5.500 "; each
  // number takes at least six characters before the blank.
  int decimals = a < 10 ? 4 : a < 100 ? 3 : a < 1000 ? 2 : a < 10000 ? 1 : 0;
  if (x < 0 && decimals > 0) --decimals;
  char text[400];
  std::snprintf(text, sizeof text, "%6.*f ", decimals, static_cast<double>(x));
  return text;
}

void PanelBuffer::Clear() {
  for (auto& row : rows_) row.fill(' ');
}

void PanelBuffer::BlankRow(int row, int from) {
  if (row < 0 || row >= kPanelRows) return;
  for (int c = std::max(from, 0); c < kPanelColumns; ++c) rows_[static_cast<size_t>(row)][static_cast<size_t>(c)] = ' ';
}

int PanelBuffer::Put(int row, int column, std::string_view text) {
  // A bad row or a negative column writes nothing and returns the column unchanged.
  if (row < 0 || row >= kPanelRows || column < 0) return column;
  for (char ch : text) {
    if (column >= kPanelColumns) break;
    rows_[static_cast<size_t>(row)][static_cast<size_t>(column++)] = ch;
  }
  return column;
}

std::string PanelBuffer::Row(int row) const {
  if (row < 0 || row >= kPanelRows) return std::string();
  const auto& r = rows_[static_cast<size_t>(row)];
  return std::string(r.begin(), r.end());
}

PanelWriter& PanelWriter::operator<<(std::string_view text) {
  const int end = panel_.Put(row_, column_, text);
  // The column moves by the full text length even when Put cut the text at the edge, so later
  // pieces keep their intended columns and fall off the row instead of shifting left.
  column_ = std::max(end, column_ + static_cast<int>(text.size()));
  return *this;
}

PanelWriter& PanelWriter::Blanks(int count) { return *this << std::string(static_cast<size_t>(std::max(count, 0)), ' '); }

PanelWriter& PanelWriter::Padded(std::string_view text, int width) {
  *this << text;
  // Text longer than `width` is written whole and gets no blanks, since a negative count adds
  // nothing.
  return Blanks(width - static_cast<int>(text.size()));
}

FlagSlots ComputeFlagSlots(uint16_t a, uint16_t b) {
  FlagSlots f;
  auto slot = [&](int k) {
    FlagSlot s;
    s.flag = k;
    s.active = (a & (1u << k)) != 0;
    return s;
  };
  auto first_of = [&](std::initializer_list<int> flags) -> FlagSlot {
    for (int k : flags) {
      if (b & (1u << k)) return slot(k);
    }
    return FlagSlot{};
  };
  // For example, a = 0x4000 and b = 0x0041 leave places 0 to 2 empty, put flag 6 into place 3
  // (inactive, since a lacks bit 6) and put flag 0 into place 5.
  const bool a14 = a & 0x4000, a15 = a & 0x8000;
  if ((b & 0x2000) && !a14 && !a15) f.places[0] = slot(13);
  if ((b & 0x8000) && !a14) f.places[1] = slot(15);
  if (!a15) f.places[2] = first_of({14, 1, 9, 10});
  // With bit 11 of B set and bit 14 of A clear, the row-6 value replaces places 3 to 5, which stay
  // empty.
  if ((b & 0x0800) && !a14) {
    f.row6_value = true;
    return f;
  }
  if (a15 && (b & 0x0008)) f.places[3] = slot(3);
  else if (a14 && (b & 0x0040)) f.places[3] = slot(6);
  if (a14) f.places[4] = first_of({5, 7, 8});
  if (a14 && (b & 0x0001)) f.places[5] = slot(0);
  else if (a15 && (b & 0x0004)) f.places[5] = slot(2);
  return f;
}

std::string FlagSlotText(const FlagSlot& slot, const ControllerTexts& texts) {
  if (!slot.flag) return std::string(12, ' ');
  std::string text = texts.flags[static_cast<size_t>(*slot.flag)];
  if (slot.active) {
    for (char& c : text) {
      const auto u = static_cast<unsigned char>(c);
      // The 8-bit capitals of code page 1252 (Æ, Ø, Å ...) lie 0x20 below their small letters.
      if (u >= 0xC0 && u <= 0xDE && u != 0xD7) c = static_cast<char>(u + 0x20);
      else c = static_cast<char>(std::tolower(u));
    }
  }
  return text;
}

}  // namespace veltrano::trugo
