/*
 * Keeps DM5020 and Funki pen records in step as sows move between pens or change their feeding
 * values. For DM5020, Dm5020Pen reads a found record's fields into ints; the moves do their
 * arithmetic on these ints, and Write limits each field to its range and writes the record back at
 * once. MoveSowToPen adds the sow to the new pen before taking her out of the old one, and changes
 * her pen number and change bits only after every pen write has succeeded, so a refusal or an
 * error leaves her record as it was. The Funki functions change only the pen's sow count, or its
 * two values when she is alone in it.
 */
#include "handheld/feeding/pens/pen_moves.h"

#include <algorithm>
#include <limits>

#include "handheld/feeding/pens/pen_lookup.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {

namespace {

namespace pen = dm5020_pen_layout;
namespace sow = dm5020_sow_layout;

// Sow counts are kept within a signed byte, from 0 to 127.
constexpr int kMaxSows = std::numeric_limits<int8_t>::max();

// Limits rather than wraps, so an average of 40000 is stored as 32767.
int16_t ToInt16(int value) {
  return static_cast<int16_t>(
      std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The DM5020 pen fields, read into ints and stored back within range.
struct Dm5020Pen {
  explicit Dm5020Pen(FoundPen& found) : found(found) {
    const uint8_t* r = found.record.data();
    flags = LoadLeU16(r + pen::kFlags);
    status = static_cast<int8_t>(r[pen::kStatus]);
    sum = r[pen::kCountSum];
    sows = static_cast<int8_t>(r[pen::kSows]);
    average = LoadLe16(r + pen::kAverageDay);
  }

  // Flags and status keep their low bits, the count sum wraps, and the sow count and average are
  // limited to their ranges before the record is written at the index it was found at.
  Status Write(RecordFiles& files) {
    uint8_t* r = found.record.data();
    StoreLe16(r + pen::kFlags, static_cast<int16_t>(flags));
    r[pen::kStatus] = static_cast<uint8_t>(status);
    r[pen::kCountSum] = static_cast<uint8_t>(sum & 0xFF);  // the sum wraps at 256
    // A count of 128 is stored as 127, and -1 is stored as 0.
    r[pen::kSows] = static_cast<uint8_t>(std::clamp(sows, 0, kMaxSows));
    StoreLe16(r + pen::kAverageDay, ToInt16(average));
    return files.WriteRecord(LayoutOf(PenFile::kDm5020).file, found.index, found.record);
  }

  FoundPen& found;
  int flags;
  int status;
  int sum;
  int sows;
  int average;
};

int SowPen(const StationRecord& s) { return s.GetAt(sow::kPen, FieldType::kInt16); }
int SowDay(const StationRecord& s) { return s.GetAt(sow::kDay, FieldType::kInt16); }
int SowCount(const StationRecord& s) { return s.GetAt(sow::kCount, FieldType::kInt8); }
int SowState(const StationRecord& s) { return s.GetAt(sow::kState, FieldType::kInt8); }

// For example, status 20 gives 4 and takes sows; status 19 gives 3 and takes sows only when the
// pen is empty; status 5 never takes sows.
bool TakesSows(int status, int sows) {
  const int s = status % 16;  // the remainder of a truncating division, as the controllers count
  return s == 0 || s == 4 || (s == 3 && sows <= 0);
}

}  // namespace

Result<bool> MoveSowToPen(RecordFiles& files, StationRecord& s, int16_t new_pen) {
  const int old_pen = SowPen(s);
  // The same pen reads and writes nothing and leaves the sow's change bits as they were.
  if (old_pen == new_pen) return true;
  const int day = SowDay(s);
  const int count = SowCount(s);

  // The new pen is checked first, so a missing or refusing pen returns false before the old pen or
  // the sow is touched.
  if (new_pen != 0) {
    Result<FoundPen> found = FindDm5020Pen(files, new_pen);
    if (!found.ok()) return found.status();
    if (!found->found()) return false;
    Dm5020Pen p(*found);
    if (!TakesSows(p.status, p.sows)) return false;
    // The limit keeps a full pen at 127. The average then weighs the old one by n - 1: with 1 sow
    // averaging 50 and a day of 110, n = 2 and the result is (50 + 110) / 2 = 80.
    const int n = std::clamp(p.sows + 1, 1, kMaxSows);
    // The product is taken in int, so 30000 x 100 does not overflow as it would in 16 bits.
    p.average = (p.average * (n - 1) + day) / n;
    p.sows = n;
    p.sum += count;
    // Only the empty statuses 3 and 16 change on entry, to 4 and 20; all other statuses stay.
    if (p.status == 3) p.status = 4;
    if (p.status == 16) p.status = 20;
    p.flags |= pen::kChangedBit;
    if (Status st = p.Write(files); !st.ok()) return st;
  }

  // Pen 0 means no pen and -1 means never placed, so only positive pens lose a sow.
  if (old_pen > 0) {
    Result<FoundPen> found = FindDm5020Pen(files, static_cast<int16_t>(old_pen));
    if (!found.ok()) return found.status();
    if (found->found()) {
      Dm5020Pen p(*found);
      // A pen whose count says it is already empty stays at 0.
      const int n = std::max(p.sows - 1, 0);
      p.sum -= count;
      if (n != 0) {
        // This reverses the entry average: 2 sows averaging 100, with one of day 110 leaving,
        // gives (100 x 2 - 110) / 1 = 90.
        p.average = (p.average * (n + 1) - day) / n;
      } else {
        p.average = 0;
        // The wrapped sum decides the empty status: a pen of status 20 with a sum of 9 loses a
        // count of 4, keeps a sum of 5 and gets status 17; a sum of 0 gives 16.
        p.status = p.status == 4 ? 3 : ((p.sum & 0xFF) == 0 ? 16 : 17);
      }
      p.sows = n;
      p.flags |= pen::kChangedBit;
      if (Status st = p.Write(files); !st.ok()) return st;
    }
  }

  uint32_t bits = s.change_bits();
  // A sow that had pen -1 has never been placed, so she also gets the created bit.
  if (old_pen == -1) bits |= sow::kCreatedBit;
  s.set_change_bits(bits | sow::kPenBit);
  s.SetAt(sow::kPen, FieldType::kInt16, new_pen);
  return true;
}

Status SetSowPenFeeding(RecordFiles& files, StationRecord& s, int8_t state, int16_t day, int8_t count) {
  const int old_day = SowDay(s);
  const int old_count = SowCount(s);
  const int pen_number = SowPen(s);
  // A change of state alone leaves the pen unread and unwritten.
  if (pen_number != 0 && (day != old_day || count != old_count)) {
    Result<FoundPen> found = FindDm5020Pen(files, static_cast<int16_t>(pen_number));
    if (!found.ok()) return found.status();
    if (found->found()) {
      Dm5020Pen p(*found);
      // The old day is swapped for the new one in the total: 2 sows averaging 100, with a day
      // going from 100 to 120, gives (120 + 200 - 100) / 2 = 110. A pen with no sows is skipped,
      // which avoids dividing by zero.
      if (day != old_day && p.sows > 0) p.average = (day + p.average * p.sows - old_day) / p.sows;
      if (count != old_count) p.sum += count - old_count;
      if (Status st = p.Write(files); !st.ok()) return st;  // the pen's change flags stay as they are
    }
  }
  uint32_t bits = s.change_bits();
  if (day != old_day) {
    s.SetAt(sow::kDay, FieldType::kInt16, day);
    bits |= sow::kDayBit;
  }
  if (count != old_count) {
    s.SetAt(sow::kCount, FieldType::kInt8, count);
    bits |= sow::kCountBit;
  }
  if (state != SowState(s)) {
    s.SetAt(sow::kState, FieldType::kInt8, state);
    bits |= sow::kStateBit;
  }
  // Only the fields that changed get their bits.
  s.set_change_bits(bits);
  return Status::Ok();
}

namespace {

namespace fpen = funki_pen_layout;

// Reads the count as a signed byte, adds delta and limits the result to 0..127, so a pen already
// at 0 stays at 0. The pen's flags are left as they are.
Status AddFunkiSows(RecordFiles& files, FoundPen& found, int delta) {
  uint8_t* r = found.record.data();
  r[fpen::kSows] = static_cast<uint8_t>(std::clamp(static_cast<int8_t>(r[fpen::kSows]) + delta, 0, kMaxSows));
  return files.WriteRecord(LayoutOf(PenFile::kFunki).file, found.index, found.record);
}

}  // namespace

Result<bool> MoveSowToFunkiPen(RecordFiles& files, StationRecord& s, int16_t new_pen) {
  const int old_pen = s.GetAt(funki_sow_layout::kPen, FieldType::kInt16);
  if (old_pen == new_pen) return true;
  if (new_pen != 0) {
    Result<FoundPen> found = FindFunkiPen(files, new_pen);
    if (!found.ok()) return found.status();
    if (!found->found()) return false;
    if (Status st = AddFunkiSows(files, *found, +1); !st.ok()) return st;
  }
  if (old_pen > 0) {
    Result<FoundPen> found = FindFunkiPen(files, static_cast<int16_t>(old_pen));
    if (!found.ok()) return found.status();
    if (found->found()) {
      if (Status st = AddFunkiSows(files, *found, -1); !st.ok()) return st;
    }
  }
  s.MarkChanged(funki_sow_layout::kMovedBit);
  s.SetAt(funki_sow_layout::kPen, FieldType::kInt16, new_pen);
  return true;
}

Status SetFunkiPenOfSow(RecordFiles& files, const StationRecord& s, int16_t value_a, int32_t value_b) {
  const int pen_number = s.GetAt(funki_sow_layout::kPen, FieldType::kInt16);
  // A sow with no pen, 0 or negative, changes nothing.
  if (pen_number <= 0) return Status::Ok();
  Result<FoundPen> found = FindFunkiPen(files, static_cast<int16_t>(pen_number));
  if (!found.ok()) return found.status();
  if (!found->found()) return Status::Ok();
  uint8_t* r = found->record.data();
  // Only a pen holding exactly one sow takes her values.
  if (static_cast<int8_t>(r[fpen::kSows]) != 1) return Status::Ok();
  StoreLe16(r + fpen::kValueA, value_a);
  // value_b is cut to a signed byte and then stored in 16 bits, so 200 becomes -56.
  StoreLe16(r + fpen::kValueB, static_cast<int8_t>(value_b));
  StoreLe16(r + fpen::kFlags,
            static_cast<int16_t>(LoadLe16(r + fpen::kFlags) | fpen::kChangedBit | fpen::kValuesSetBit));
  return files.WriteRecord(LayoutOf(PenFile::kFunki).file, found->index, found->record);
}

}  // namespace veltrano::trugo
