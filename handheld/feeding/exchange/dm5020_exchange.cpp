/*
 * Pushes the handheld's changed pen and sow records into one controller's registers and clears
 * their change bits in the record files as each is done. Run drives the order: a first pen pass,
 * then, only when asked, the sow list followed by a second pen pass, with the progress bar
 * covering pens plus sows. Each pen's change bits pick rows of kPenRegisters, which give the
 * register, slot place and wire type of each value. Each sow with controller-side changes becomes
 * a 20-byte request written into the controller's request box; AwaitAnswer then polls the answer
 * count and scans the ring of answers for that request number. Any failed step returns its status
 * at once, so records not yet done keep their bits.
 */
#include "handheld/feeding/exchange/dm5020_exchange.h"

#include <array>
#include <bit>
#include <cstdio>
#include <thread>

#include "handheld/resources/texts/text_table.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {

using namespace dm5020_registers;

namespace {

// Each row holds the change bit, the byte offset in the pen record, the wire type, the register,
// the slot stride, the offset inside the slot, and whether RSO pens skip it. SendPen walks the
// rows in this order. For example, the 0x0040 row for pen 3 writes the float in record bytes
// 26..29 to kPenB at 2 × 16 + 10 = 42. The furthest value, bytes 44..47, lies inside the 50 bytes
// PenPass requires.
constexpr Dm5020PenRegister kPenRegisters[] = {
    {0x0001, 4, Dm5020PenRegister::kByte, kPenA, 16, 4, true},
    {0x0004, 6, Dm5020PenRegister::kFloat, kPenA, 16, 6, false},
    {0x0080, 14, Dm5020PenRegister::kByte, kPenA, 16, 14, false},
    {0x0100, 15, Dm5020PenRegister::kByte, kPenA, 16, 15, false},
    {0x0800, 16, Dm5020PenRegister::kByte, kPenB, 16, 0, false},
    {0x0400, 18, Dm5020PenRegister::kByte, kPenB, 16, 2, false},
    {0x1000, 20, Dm5020PenRegister::kFloat, kPenB, 16, 4, false},
    {0x0020, 24, Dm5020PenRegister::kInt16, kPenB, 16, 8, false},
    {0x0040, 26, Dm5020PenRegister::kFloat, kPenB, 16, 10, false},
    {0x0200, 30, Dm5020PenRegister::kByte, kPenB, 16, 14, false},
    {0x0008, 38, Dm5020PenRegister::kFloat, kPenC, 16, 4, false},
    {0x4000, 42, Dm5020PenRegister::kInt16, kPenC, 16, 14, false},
    {0x2000, 44, Dm5020PenRegister::kFloat, kPenD, 14, 8, false},
    {0x8000, 34, Dm5020PenRegister::kFloat, kPenE, 14, 4, false},
    {0x0010, 32, Dm5020PenRegister::kInt16, kPenE, 14, 10, true},
    {0x0002, 31, Dm5020PenRegister::kByte, kPenE, 14, 12, true},
};

// Sow record fields.
constexpr int kSowState = 2;
constexpr int kSowHold = 3;
constexpr int kSowPiglets = 4;
constexpr int kSowNumber = 6;
constexpr int kSowPen = 10;
constexpr int kSowDay = 12;
constexpr int kSowFeedA = 14;
constexpr int kSowFeedB = 18;
constexpr int kSowSlot = 22;
// A sow record is 24 bytes, and its change bits are bytes 0..1, low byte first.
constexpr int kSoDataRecordSize = 24;
// The low three bits are never cleared here. Their presence raises the warning after the sow list.
constexpr uint16_t kDesktopBits = 0x01 | 0x02 | 0x04;

// Pen record offsets: the type byte the controller's own must equal, and the 1-based pen number.
constexpr int kPenStatus = 2;
constexpr int kPenNumber = 48;

// The four little-endian bytes are taken as a bit pattern and reinterpreted as a float, with no
// numeric conversion.
float LoadLeFloat(const uint8_t* p) { return std::bit_cast<float>(LoadLeU32(p)); }

// snprintf cuts text beyond 95 characters and always ends the buffer with a terminator.
std::string Printf(const char* format, auto... args) {
  char text[96];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

std::span<const Dm5020PenRegister> Dm5020PenRegisters() { return kPenRegisters; }

// Reads bits, number, pen, day, piglets and state from the record, so the span needs at least its
// first 14 bytes. Fields whose bit is clear are sent as -1, the day as -10001. Bytes 2..3 stay
// zero, and every multi-byte field goes high byte first. Example: bits 0x0A (0x02 | 0x08), number
// 1234 and pen 7 give 0 and 1234 in the two number fields and pen 7.
std::array<uint8_t, kRequestSize> Dm5020SowRequest(std::span<const uint8_t> sow, uint8_t request) {
  const uint16_t bits = LoadLeU16(sow.data());
  const int32_t number = LoadLe32(sow.data() + kSowNumber);
  // A sow the desktop created, not removed: her number goes second.
  const bool created = (bits & 0x02) != 0 && (bits & 0x04) == 0;
  std::array<uint8_t, kRequestSize> r{};
  r[0] = 0x21;
  r[1] = request;
  StoreBe32(r.data() + 4, created ? 0 : number);
  StoreBe32(r.data() + 8, created ? number : -1);
  int16_t pen = -1;
  // Bit 0x04 takes precedence over 0x08, so the pen is sent as 0 even when the record holds one.
  if (bits & 0x04) {
    pen = 0;
  } else if (bits & 0x08) {
    pen = LoadLe16(sow.data() + kSowPen);
  }
  StoreBe16(r.data() + 12, pen);
  StoreBe16(r.data() + 14, (bits & 0x10) ? LoadLe16(sow.data() + kSowDay) : int16_t{-10001});
  StoreBe16(r.data() + 16, (bits & 0x20) ? int16_t{sow[kSowPiglets]} : int16_t{-1});
  StoreBe16(r.data() + 18, (bits & 0x40) ? int16_t{static_cast<int8_t>(sow[kSowState])} : int16_t{-1});
  return r;
}

// The second pen pass runs only with the sow list, and only after it succeeded. Any failure shows
// the table's error text, and the bar is hidden on every path.
bool Dm5020Exchange::Run(const Dm5020ExchangeFiles& what) {
  progress_.ShowProgress(what.pens + (what.with_sow_list ? what.sows : 0));
  Status status = PenPass(what, 0);
  if (status.ok() && what.with_sow_list) {
    bool warn = false;
    status = SowList(what, warn);
    if (status.ok()) {
      if (warn) progress_.ShowMessage(kExchangeWarning);
      status = PenPass(what, 1);
    }
  }
  if (!status.ok()) progress_.ShowMessage(TableTextUtf8(3, 41));
  progress_.HideProgress();
  return status.ok();
}

Status Dm5020Exchange::PenPass(const Dm5020ExchangeFiles& what, int pass) {
  if (!files_.IsOpen(what.pen_file)) return Status::Ok();
  const int64_t length = files_.RecordSize(what.pen_file);
  // A negative size gives an empty vector, which the check below refuses.
  std::vector<uint8_t> record(static_cast<size_t>(length > 0 ? length : 0));
  if (record.size() < kPenNumber + 2) return Status::Corruption("pen records too short for their pen number");
  for (int index = 0; index < what.pens; ++index) {
    if (index % kProgressStep == 0) progress_.MoveProgress(index);
    Result<size_t> read = files_.ReadRecord(what.pen_file, index, record);
    if (!read.ok()) return read.status();
    // Short reads and records without change bits are skipped. A pen sent in pass 0 has zero bits,
    // so pass 1 passes over it.
    if (*read != record.size() || LoadLeU16(record.data()) == 0) continue;
    const int pen = LoadLe16(record.data() + kPenNumber);
    // A pen without a slot in the controller cannot be placed; it keeps its
    // bits for the desktop to sort out.
    if (pen < 1) continue;
    const uint16_t p = static_cast<uint16_t>(pen - 1);
    // The controller's type for a pen is byte 2 of its 16-byte slot in kPenA; pen 5 reads offset 4
    // × 16 + 2 = 66.
    Result<uint8_t> controller_type = node_.ReadByte(kPenA, static_cast<uint16_t>(p * 16 + 2));
    if (!controller_type.ok()) return controller_type.status();
    // Only a match sends. The bits are cleared and written back right after each pen, so a later
    // failure leaves earlier pens done.
    if (*controller_type == record[kPenStatus]) {
      Status sent = SendPen(record, pen);
      if (!sent.ok()) return sent;
      StoreLeU16(record.data(), 0);
      Status written = files_.WriteRecord(what.pen_file, index, record);
      if (!written.ok()) return written;
    } else if (pass == 1) {
      progress_.ShowMessage(Printf("Sti %4d: fejl StiType", pen));
    } else if (*controller_type == 3) {
      Status cleared = node_.WriteByte(kPenE, static_cast<uint16_t>(p * 14 + 12), 0);
      if (!cleared.ok()) return cleared;
    }
  }
  return Status::Ok();
}

Status Dm5020Exchange::SendPen(std::vector<uint8_t>& record, int pen) {
  const uint16_t bits = LoadLeU16(record.data());
  // Only the low nibble counts, so both 0x04 and 0x14 are RSO.
  const bool rso = record[kPenStatus] % 16 == 4;
  const int p = pen - 1;
  for (const Dm5020PenRegister& r : kPenRegisters) {
    if ((bits & r.bit) == 0 || (r.not_for_rso && rso)) continue;
    // Example: pen 2 with the 0x2000 row gives 1 × 14 + 8 = 22 in kPenD.
    const auto offset = static_cast<uint16_t>(p * r.slot_stride + r.slot_offset);
    const uint8_t* value = record.data() + r.record_offset;
    Status sent;
    switch (r.type) {
      case Dm5020PenRegister::kByte:
        sent = node_.WriteByte(r.reg, offset, *value);
        break;
      case Dm5020PenRegister::kInt16:
        sent = node_.WriteInt16(r.reg, offset, LoadLe16(value));
        break;
      case Dm5020PenRegister::kFloat:
        sent = node_.WriteFloat(r.reg, offset, LoadLeFloat(value));
        break;
    }
    if (!sent.ok()) return sent;
  }
  return Status::Ok();
}

Status Dm5020Exchange::SowList(const Dm5020ExchangeFiles& what, bool& warn) {
  if (!files_.IsOpen(DataFileId::kSoData)) return Status::Ok();
  std::vector<uint8_t> sow(kSoDataRecordSize);
  for (int index = 0; index < what.sows; ++index) {
    if (index % kProgressStep == 0) progress_.MoveProgress(what.pens + index);
    Result<size_t> read = files_.ReadRecord(DataFileId::kSoData, index, sow);
    if (!read.ok()) return read.status();
    // The record is written back only when SendSow changed its bits, so skipped sows cause no file
    // write.
    if (*read != sow.size()) continue;
    const uint16_t before = LoadLeU16(sow.data());
    Status sent = SendSow(sow, warn);
    if (!sent.ok()) return sent;
    if (LoadLeU16(sow.data()) != before) {
      Status written = files_.WriteRecord(DataFileId::kSoData, index, sow);
      if (!written.ok()) return written;
    }
  }
  return Status::Ok();
}

Status Dm5020Exchange::SendSow(std::vector<uint8_t>& sow, bool& warn) {
  const uint16_t bits = LoadLeU16(sow.data());
  // Desktop bits raise the warning even when the sow's other changes are sent.
  if (bits & kDesktopBits) warn = true;
  // A sow created on the handheld is not known to the controller.
  if (bits <= 7 || (bits & 0x01) != 0) return Status::Ok();
  // Only low-byte changes go through the request box; a sow with just slot bits (0x0700) sends no
  // request.
  if (bits & 0xFF) {
    // The request number comes from the controller and is not counted here. The answer count is
    // read before the request is written, so AwaitAnswer can see it move.
    Result<uint8_t> request = node_.ReadByte(kNextRequest, 0);
    if (!request.ok()) return request.status();
    Result<uint8_t> count = node_.ReadByte(kAnswerCount, 0);
    if (!count.ok()) return count.status();
    const auto box = Dm5020SowRequest(sow, *request);
    Status written = node_.WriteBytes(kRequest, 0, box);
    if (!written.ok()) return written;
    Status answered = AwaitAnswer(*request, *count, LoadLe32(sow.data() + kSowNumber));
    if (!answered.ok()) return answered;
  }
  // The request went (refused or not): only the desktop's bits stay, and
  // values that had no place to go.
  uint16_t kept = bits & kDesktopBits;
  const int slot = LoadLe16(sow.data() + kSowSlot);
  if (bits & 0x0700) {
    if (slot < 1) {
      // No place in the controller's sow list: nothing can be sent, and the
      // values stay marked for the desktop.
      warn = true;
      kept = static_cast<uint16_t>(kept | (bits & 0x0700));
    } else {
      // Example: slot 6 gives s = 5, so feed A goes to offset 62 and feed B to 66, and record byte
      // 3 goes to kSowGroup at 53.
      const int s = slot - 1;
      if (bits & 0x100) {
        Status sent = node_.WriteFloat(kSowFeed, static_cast<uint16_t>(s * 12 + 2), LoadLeFloat(sow.data() + kSowFeedA));
        if (!sent.ok()) return sent;
      }
      if (bits & 0x200) {
        Status sent = node_.WriteFloat(kSowFeed, static_cast<uint16_t>(s * 12 + 6), LoadLeFloat(sow.data() + kSowFeedB));
        if (!sent.ok()) return sent;
      }
      if (bits & 0x400) {
        Status sent = node_.WriteByte(dm5020_registers::kSowGroup, static_cast<uint16_t>(s * 10 + 3), sow[kSowHold]);
        if (!sent.ok()) return sent;
      }
    }
  }
  // Reached only after every write succeeded. An earlier return leaves the record's bits
  // unchanged, and SowList then writes nothing back.
  StoreLeU16(sow.data(), kept);
  return Status::Ok();
}

Status Dm5020Exchange::AwaitAnswer(uint8_t request, uint8_t count_before, int32_t sow_number) {
  const auto give_up = std::chrono::steady_clock::now() + answer_wait_;
  uint8_t count = count_before;
  for (int tries = 0;; ++tries) {
    // The box is looked at before the time is: an answer that is there is
    // taken however long the looking took.
    Result<uint8_t> now = node_.ReadByte(kAnswerCount, 0);
    if (!now.ok()) return now.status();
    count = *now;
    if (count != count_before) break;
    if (std::chrono::steady_clock::now() > give_up) {
      return Status::TimedOut("the feeding computer did not answer the sow-list request");
    }
    // The controller usually answers at once; after a few quick looks the
    // box is asked less often.
    if (tries >= 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The answers form a ring of kAnswerSlots 4-byte entries numbered 1..10. The walk starts at the
  // entry after count_before and stops at count, the latest one. Example: with 9 before, entry 10
  // is read at offset 36; after 10 comes 1.
  int entry = count_before;
  for (int walked = 0; walked < kAnswerSlots; ++walked) {
    entry = entry % kAnswerSlots + 1;
    uint8_t answer[4] = {};
    Status read = node_.Read(kAnswers, static_cast<uint16_t>((entry - 1) * 4), answer);
    if (!read.ok()) return read;
    // Byte 0 holds the request number and bytes 2..3 the result, high byte first. Only a positive
    // result is shown, together with the sow number.
    if (answer[0] == request) {
      const int16_t result = LoadBe16(answer + 2);
      if (result > 0) progress_.ShowMessage(Printf("So %6ld, Fjl %d", static_cast<long>(sow_number), result));
      return Status::Ok();
    }
    if (entry == count) break;
  }
  // Finding no entry for the request still counts as success.
  return Status::Ok();
}

}  // namespace veltrano::trugo
