/*
 * Fills a PnetGateway's node registers with sample controller contents for tests: a station
 * feeding controller in either of two register layouts, DM5020 alarm and panel data, and a row of
 * climate controllers. Every value goes through SetRegisterBytes at a byte offset within a
 * register. Numbers are written most significant byte first, floats as their raw 32-bit pattern,
 * and texts as a length byte followed by code page 865 characters. The Seed functions only write.
 * SetMixerStatus also reads a register back to advance a per-mixer counter, so each call leaves a
 * new count beside the record.
 */
#include "testing/pnetgateway/controller_samples.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace veltrano::testing {

namespace {

// Maps the six Danish/Norwegian letters from their Latin-1 values to code page 865; every other
// byte, ASCII included, passes through unchanged.
uint8_t ToCodePage865(unsigned char c) {
  switch (c) {
    case 0xE6: return 0x91;  // æ
    case 0xC6: return 0x92;  // Æ
    case 0xF8: return 0x9B;  // ø
    case 0xD8: return 0x9D;  // Ø
    case 0xE5: return 0x86;  // å
    case 0xC5: return 0x8F;  // Å
    default: return c;
  }
}

// memcpy copies the bit pattern without an aliasing cast, so 1.0f gives 0x3F800000.
uint32_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Most significant byte first: 0x01020304 becomes {1, 2, 3, 4}.
std::array<uint8_t, 4> Be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// Station controller places by generation.
struct StationPlaces {
  // Register numbers of each data area of a station controller.
  uint16_t text, language, presence, record, clock, sow_number, transponder, ration, eaten, alarm_count, alarms;
  // Byte strides per slot and extra offsets inside a slot's entry; a value for slot index s sits
  // at s × stride + extra.
  int stride, sow_stride, transponder_stride, transponder_extra, ration_stride, ration_extra, eaten_stride,
      eaten_extra;
};
// Type 4000 has its own layout; every other type, 602 included, gets the second one.
StationPlaces PlacesOf(int16_t type) {
  if (type == 4000) return {266, 133, 104, 123, 267, 93, 93, 94, 95, 108, 107, 6500, 18, 18, 8, 14, 6, 16, 8};
  return {552, 421, 392, 410, 553, 359, 361, 368, 370, 396, 395, 6630, 4, 4, 0, 8, 0, 8, 0};
}

// One-based rows of the 26-byte text table; kLabels[j] goes to row kLabelRows[j], so "Dato" lands
// at offset (220 − 1) × 26 = 5694.
constexpr int kLabelRows[11] = {220, 221, 167, 60, 191, 112, 113, 27, 196, 243, 59};
constexpr const char* kLabels[11] = {"Dato", "Tid", "Nr", "Alarm", "Station", "So nr.",
                                     "Transp.", "Foder/dag", "Rest", "Min. tom", "Status"};

// Station numbers are one-based. Type 602 uses 42-byte records with the time as a float; other
// types use 20-byte records with an int32 time. Station 3 in the 20-byte layout starts at byte 40:
// fault at 40, status at 41, slot at 42–43 and time at 56–59.
void PutStationRecord(PnetGateway& g, int node, const StationPlaces& p, int16_t type, int station, uint8_t fault,
                      uint8_t status, int16_t slot, int32_t time) {
  const size_t size = type == 602 ? 42 : 20;
  const size_t at = static_cast<size_t>(station - 1) * size;
  PutByte(g, node, p.record, at, fault);
  PutByte(g, node, p.record, at + 1, status);
  PutInt16(g, node, p.record, at + 2, slot);
  if (type == 602) {
    PutFloat(g, node, p.record, at + 16, static_cast<float>(time));
  } else {
    PutInt32(g, node, p.record, at + 16, time);
  }
}

// Alarm entry i takes 10 bytes from i × 10: a 4-byte stamp, a code byte, an extra byte and a
// 4-byte value.
void PutStationAlarm(PnetGateway& g, int node, uint16_t reg, int i, int32_t stored, uint8_t code, uint8_t extra,
                     int32_t value) {
  const size_t at = static_cast<size_t>(i) * 10;
  PutInt32(g, node, reg, at, stored);
  PutByte(g, node, reg, at + 4, code);
  PutByte(g, node, reg, at + 5, extra);
  PutInt32(g, node, reg, at + 6, value);
}

// A time count (1/16 min) of day `day`, month `month`, year count `y`.
int32_t AlarmStamp(bool current, int y, int month, int day, int hour, int minute) {
  // Mixed-radix count with 14 month places and 32 day places, built in int64 so no product
  // overflows before the narrowing. For (31, 12, 14, 8, 5) it is 329157200 before negation.
  const int64_t count = ((((int64_t{y} * 14 + month) * 32 + day) * 24 + hour) * 60 + minute) * 16;
  // Stored negated; `current` adds a fixed amount first, so a current and a past stamp of the same
  // moment differ.
  return static_cast<int32_t>(-(count + (current ? 1032192000 : 0)));
}

}  // namespace

// High byte first; going through uint16 keeps the shift defined for negative values, so −2 becomes
// {0xFF, 0xFE}.
void PutInt16(PnetGateway& g, int node, uint16_t reg, size_t offset, int16_t value) {
  const std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8),
                                        static_cast<uint8_t>(value)};
  g.SetRegisterBytes(node, reg, offset, bytes);
}

void PutInt32(PnetGateway& g, int node, uint16_t reg, size_t offset, int32_t value) {
  g.SetRegisterBytes(node, reg, offset, Be32(static_cast<uint32_t>(value)));
}

void PutFloat(PnetGateway& g, int node, uint16_t reg, size_t offset, float value) {
  g.SetRegisterBytes(node, reg, offset, Be32(FloatBits(value)));
}

void PutByte(PnetGateway& g, int node, uint16_t reg, size_t offset, uint8_t value) {
  const std::array<uint8_t, 1> bytes = {value};
  g.SetRegisterBytes(node, reg, offset, bytes);
}

// Byte 0 holds the count, at most size − 1 characters follow, and the rest of the `size` bytes are
// zero. "Dato" in 26 bytes gives {4, 'D', 'a', 't', 'o', 0, …}, and a 30-character text keeps only
// its first 25.
void PutText(PnetGateway& g, int node, uint16_t reg, size_t offset, size_t size, std::string_view text) {
  std::vector<uint8_t> bytes(size, 0);
  const size_t n = std::min(text.size(), size - 1);
  bytes[0] = static_cast<uint8_t>(n);
  for (size_t k = 0; k < n; ++k) bytes[k + 1] = ToCodePage865(static_cast<unsigned char>(text[k]));
  g.SetRegisterBytes(node, reg, offset, bytes);
}

void SeedStationController(PnetGateway& g, int node, int16_t type) {
  const StationPlaces p = PlacesOf(type);
  PutInt16(g, node, 1, 0, type);
  PutByte(g, node, p.language, 0, 0);
  for (int j = 0; j < 11; ++j) PutText(g, node, p.text, static_cast<size_t>(kLabelRows[j] - 1) * 26, 26, kLabels[j]);
  // Text 60 of the list is both label 3 (the alarm list's text column) and
  // fault text 0.
  for (int i = 0; i < 50; ++i) {
    // Fault texts start at row 60 (offset 1534 = 59 × 26), the row label 3 also uses. Entry 0 is
    // therefore written as "Alarm" to keep that label, and entries 1–49 get "  Fejl n ".
    PutText(g, node, p.text, 1534 + static_cast<size_t>(i) * 26, 26,
            i == 0 ? std::string("Alarm") : "  Fejl " + std::to_string(i) + " ");
  }
  for (int i = 0; i < 20; ++i) {
    // Twenty status texts from row 127 (offset 3276 = 126 × 26).
    PutText(g, node, p.text, 3276 + static_cast<size_t>(i) * 26, 26, "Status " + std::to_string(i + 1));
  }
  // Stations 1, 2, 3 and 5 are marked present, 84 bytes apart; station 5 gets no record below.
  for (int s : {1, 2, 3, 5}) PutByte(g, node, p.presence, static_cast<size_t>(s - 1) * 84, 1);
  PutInt32(g, node, p.clock, 0, kSampleStationClock);
  // The records are stamped 12, 90 and 600 units of 256 before the controller clock, giving three
  // ages. Station 1 points at slot 3, and only station 3 carries a fault.
  PutStationRecord(g, node, p, type, 1, 0, 2, 3, kSampleStationClock - 12 * 256);
  PutStationRecord(g, node, p, type, 2, 0, 1, 0, kSampleStationClock - 90 * 256);
  PutStationRecord(g, node, p, type, 3, 1, 4, 0, kSampleStationClock - 600 * 256);
  // Slot index 2 is slot 3, the slot given to station 1 above. In type 4000 the sow number for it
  // lands at 2 × 18 = 36.
  const size_t slot = 3 - 1;
  PutInt32(g, node, p.sow_number, slot * p.sow_stride, 1234);
  PutInt32(g, node, p.transponder, slot * p.transponder_stride + p.transponder_extra, 987654);
  // Each ration and eaten entry holds two floats four bytes apart.
  PutFloat(g, node, p.ration, slot * p.ration_stride + p.ration_extra, 2.5f);
  PutFloat(g, node, p.ration, slot * p.ration_stride + p.ration_extra + 4, 0.75f);
  PutFloat(g, node, p.eaten, slot * p.eaten_stride + p.eaten_extra, 1.0f);
  PutFloat(g, node, p.eaten, slot * p.eaten_stride + p.eaten_extra + 4, 0.25f);
  // Count 3 matches the three entries written next, one current alarm and two past ones.
  PutInt16(g, node, p.alarm_count, 0, 3);
  PutStationAlarm(g, node, p.alarms, 0, AlarmStamp(true, 31, 12, 14, 8, 5), 15, 2, 350);
  PutStationAlarm(g, node, p.alarms, 1, AlarmStamp(false, 31, 12, 13, 22, 41), 17, 0, 0);
  PutStationAlarm(g, node, p.alarms, 2, AlarmStamp(false, 31, 11, 30, 6, 0), 24, 5, -12);
}

// Register 739 holds 132-byte entries: an int32 at +0, minute, hour, day and month bytes, a
// length-prefixed text of up to 101 characters at +12, and fixed marker values after it.
void SeedDm5020Alarms(PnetGateway& g, int node) {
  auto entry = [&](int i, uint8_t minute, uint8_t hour, uint8_t day, uint8_t month, std::string_view text) {
    const size_t at = static_cast<size_t>(i) * 132;
    // Adding i gives each entry its own first field.
    PutInt32(g, node, 739, at, 0x01020304 + i);
    PutByte(g, node, 739, at + 5, minute);
    PutByte(g, node, 739, at + 6, hour);
    PutByte(g, node, 739, at + 8, day);
    PutByte(g, node, 739, at + 9, month);
    PutText(g, node, 739, at + 12, 102, text);
    PutByte(g, node, 739, at + 114, 0x11);
    PutByte(g, node, 739, at + 115, 0x22);
    PutInt16(g, node, 739, at + 116, 0x3344);
    PutByte(g, node, 739, at + 124, 0x80);
    PutInt32(g, node, 739, at + 128, 0x55667788);
  };
  // Writes a zero at offset 2639, the last byte of entry 19, before entries 0 and 2 are filled;
  // entry 1 gets no data.
  PutByte(g, node, 739, 20 * 132 - 1, 0);
  entry(0, 5, 7, 14, 12, "Blander 1 tom");
  entry(2, 30, 23, 13, 12, "Vandtryk for lavt i ventil 4 p\xE5 linje 12");
  PutByte(g, node, 751, 0, 1);
}

// Gives `count` nodes from first_node the same registers, with values that vary by k so tests can
// tell the nodes apart: name "Stald k+1", 19.5 + k in register 32 and 35 + k in register 48.
void SeedClimateControllers(PnetGateway& g, int first_node, int count) {
  for (int k = 0; k < count; ++k) {
    const int node = first_node + k;
    PutInt16(g, node, 1, 0, 1);
    PutText(g, node, 304, 0, 21, "Stald " + std::to_string(k + 1));
    PutFloat(g, node, 32, 0, 19.5f + static_cast<float>(k));
    PutFloat(g, node, 33, 0, 20.0f);
    PutInt16(g, node, 48, 0, static_cast<int16_t>(35 + k));
    PutInt16(g, node, 64, 0, 0);
    PutInt16(g, node, 119, 0, 2);
    // Only the second node (k == 1) gets 1 here, and only the third (k == 2) gets 1 in register
    // 328 below.
    PutInt16(g, node, 263, 0, k == 1 ? 1 : 0);
    PutInt16(g, node, 257, 0, static_cast<int16_t>(12 + k));
    PutInt16(g, node, 34, 0, 68);
    PutInt16(g, node, 35, 0, 70);
    // Raw two-byte pairs, not written through PutInt16; registers 114–116 and 122 share one pair,
    // and 117 and 123 share another.
    const std::array<uint8_t, 2> start = {0, 6}, stop = {30, 18}, pause = {15, 0};
    g.SetRegisterBytes(node, 117, 0, start);
    g.SetRegisterBytes(node, 118, 0, stop);
    g.SetRegisterBytes(node, 114, 0, pause);
    g.SetRegisterBytes(node, 115, 0, pause);
    g.SetRegisterBytes(node, 116, 0, pause);
    g.SetRegisterBytes(node, 122, 0, pause);
    g.SetRegisterBytes(node, 123, 0, start);
    PutFloat(g, node, 112, 0, 24.0f);
    PutFloat(g, node, 113, 0, 21.0f);
    PutInt16(g, node, 126, 0, 80);
    PutByte(g, node, 328, 0, k == 2 ? 1 : 0);
    PutText(g, node, 320, 0, 21, "Temperatur h\xF8j");
  }
  // Registers 16 and 18 are written on the first node only.
  PutFloat(g, first_node, 16, 0, 3.5f);
  PutFloat(g, first_node, 16, 4, 7.2f);
  PutInt16(g, first_node, 18, 0, 337);
}

// Stores mixer m's 56-byte record in register 3085 at (m − 1) × 56, then advances mixer m's
// counter byte in register 3086. A counter beyond the register's current size counts as 0, so the
// first call gives 1. A count of 7 becomes 8, and 255 wraps to 1, never to 0.
void SetMixerStatus(PnetGateway& g, int node, int m, std::span<const uint8_t> record) {
  g.SetRegisterBytes(node, 3085, static_cast<size_t>(m - 1) * 56, record);
  const std::vector<uint8_t> counters = g.Register(node, 3086);
  const uint8_t now = counters.size() >= static_cast<size_t>(m) ? counters[static_cast<size_t>(m - 1)] : 0;
  PutByte(g, node, 3086, static_cast<size_t>(m - 1), static_cast<uint8_t>(now == 255 ? 1 : now + 1));
}

// Texts are placed in wider slots than their sizes: states take 24 bytes every 48, steps 26 every
// 52 and flags 14 every 28.
void SeedDm5020Panel(PnetGateway& g, int node) {
  PutByte(g, node, 1089, 0, 0);
  PutInt32(g, node, 7, 0, 500000);
  PutText(g, node, 2852, 0, 12, "Vaad");
  PutText(g, node, 2853, 0, 12, "T\xF8r");
  const char* states[7] = {"Stop", "Blander", "Venter", "Udfodrer", "Skyller", "Alarm", "Pause"};
  for (int i = 0; i < 7; ++i) PutText(g, node, 2857, static_cast<size_t>(i) * 48, 24, states[i]);
  for (int i = 0; i < 36; ++i) {
    PutText(g, node, 2858, static_cast<size_t>(i) * 52, 26, "Trin " + std::to_string(i));
  }
  for (int i = 0; i < 16; ++i) {
    PutText(g, node, 2856, static_cast<size_t>(i) * 28, 14, "FLAG" + std::to_string(i));
  }
  PutText(g, node, 2847, 0, 4, "Aut");
  PutText(g, node, 2823, 0, 44, "  Start    Nu       Rest     Slut");
  PutText(g, node, 2833, 0, 44, "  Vand                      Foder");
  PutText(g, node, 2855, 0, 30, "  Kg       Vand     Mix");
  // Three parallel 36-entry tables; entries with register 0 (indices 13, 24 and 32) are skipped by
  // the loop below.
  const uint16_t label_regs[36] = {2850, 2845, 2846, 2851, 2849, 2816, 2848, 2844, 2817, 2818, 2819, 2820,
                                   2821, 0,    2822, 2824, 2825, 2826, 2827, 2828, 2829, 2830, 2831, 2832,
                                   0,    2834, 2835, 2836, 2837, 2839, 2840, 2841, 0,    2842, 2843, 1341};
  const uint8_t label_sizes[36] = {2, 4, 12, 6, 12, 12, 6, 8, 12, 12, 12, 4, 10, 0, 18, 16, 6, 16,
                                   4, 14, 14, 20, 14, 14, 0, 4, 10, 18, 8, 10, 10, 10, 0, 10, 16, 16};
  const char* labels[36] = {"/",  "N", "Tank", "Vent", "Kg i tank", "Tid", "Man", "Halv", "Ventil",
                            "Linje", "Rum", "Min", "Vand ", "", "Kapacitet ", "Tid ", " t", "Tid ",
                            " s", "Foder ", " Vand ", "Mix ", "Ind ", " Ud ", "", "Kg", "Kg/t",
                            "Kg/min", "Sek", "L", "L/t", "L/min", "", "Rest ", " kg  pos ", " Blander nr "};
  for (int n = 0; n < 36; ++n) {
    if (label_regs[n] != 0) PutText(g, node, label_regs[n], 0, label_sizes[n], labels[n]);
  }
  // Mixers 1, 3 and 5 use 2746-byte blocks of register 1408: byte 0 is set to 1, byte 7 to 4 for
  // mixer 5 and 1 for the others, and +88 to an int16 of 2.
  for (int m : {1, 3, 5}) {
    const size_t block = static_cast<size_t>(m - 1) * 2746;
    PutByte(g, node, 1408, block, 1);
    PutByte(g, node, 1408, block + 7, m == 5 ? 4 : 1);
    PutInt16(g, node, 1408, block + 88, 2);
  }
  // Mixer 7 in use but of an unknown type: not listed.
  PutByte(g, node, 1408, 6 * 2746, 1);
  PutByte(g, node, 1408, 6 * 2746 + 7, 9);
  // Offsets are written as block × block size + entry × entry size + field, keeping the two-level
  // layout visible: first block, second entry.
  PutByte(g, node, 1424, 0 * 1100 + 1 * 44 + 19, 0);
  PutInt16(g, node, 1424, 0 * 1100 + 1 * 44 + 12, 5);
  PutInt16(g, node, 1426, 0 * 50 + 1 * 2, 120);
  // Built locally and zero-initialised, so unset bytes are 0, then handed to SetMixerStatus for
  // mixer 1.
  std::array<uint8_t, 56> r{};
  r[2] = 1;   // S1: mixing
  r[3] = 8;   // S2: step 8
  r[6] = 0;
  r[7] = 4;   // W1
  r[9] = 2;   // W2
  // The same big-endian bit pattern as PutFloat, written into r instead of into the gateway.
  auto put_float = [&](size_t at, float v) {
    const auto b = Be32(FloatBits(v));
    std::copy(b.begin(), b.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put_float(10, 250.0f);
  put_float(14, 800.0f);
  put_float(18, 1200.5f);
  r[26] = 37;  // S3
  r[27] = 5;   // S4
  r[28] = 12;
  r[29] = 30;
  r[30] = 1;   // S7
  r[31] = 2;   // S8
  r[32] = 14;
  put_float(34, 2450.0f);
  put_float(38, 95.0f);
  put_float(42, 600.0f);
  put_float(46, 7200.0f);
  SetMixerStatus(g, node, 1, r);
}

}  // namespace veltrano::testing
