/*
 * Maps each pen file to its data file and the offset of its int16 pen number, then finds a pen by
 * binary search over the records, which must be sorted ascending by that signed number. A pen that
 * is not there, or a file that is not open, gives a FoundPen whose index stays -1; only read
 * failures and records too short are errors.
 */
#include "handheld/feeding/pens/pen_lookup.h"

#include <string>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

PenFileLayout LayoutOf(PenFile pen_file) {
  switch (pen_file) {
    case PenFile::kDm5020:
      return {DataFileId::kStiData, dm5020_pen_layout::kPen};
    case PenFile::kBigDutchman:
      return {DataFileId::kBigDuSti, 23};
    case PenFile::kSchauer:
      return {DataFileId::kSchauerP, 2};
    case PenFile::kPellon:
      return {DataFileId::kPellonP, 4};
    case PenFile::kDm6000:
      return {DataFileId::kDm6000, 4};
    case PenFile::kFunki:
      return {DataFileId::kFunkiPen, funki_pen_layout::kPen};
  }
  // Reached only for a value outside the enum; such a value falls back to the DM5020 layout.
  return {DataFileId::kStiData, dm5020_pen_layout::kPen};
}

Result<FoundPen> FindPen(RecordFiles& files, PenFile pen_file, int16_t pen) {
  const PenFileLayout layout = LayoutOf(pen_file);
  return FindPenIn(files, layout.file, layout.key_offset, pen);
}

Result<FoundPen> FindPenIn(RecordFiles& files, DataFileId file, int key_offset, int16_t pen) {
  const PenFileLayout layout{file, key_offset};
  FoundPen found;
  if (!files.IsOpen(layout.file)) return found;
  const int64_t size = files.RecordSize(layout.file);
  // The record must hold both bytes of the key, or every read would look past its end.
  if (size < layout.key_offset + 2) {
    return Status::Corruption(std::string(SpecOf(layout.file).name) + ": pen records too short for their pen number");
  }
  // The buffer takes the file's record length, so any read that returns fewer bytes shows the
  // record is cut short.
  found.record.assign(static_cast<size_t>(size), 0);
  int low = 0;
  // With no records, high is -1 and the loop never reads.
  int high = files.BaseCount(layout.file) - 1;
  while (high >= low) {
    const int mid = low + (high - low) / 2;
    Result<size_t> read = files.ReadRecord(layout.file, mid, found.record);
    if (!read.ok()) return read.status();
    if (*read != found.record.size()) {
      return Status::Corruption(std::string(SpecOf(layout.file).name) + ": pen record " + std::to_string(mid) +
                                " is cut short");
    }
    // The key is compared as a signed number, so pen -5 sorts before pen 1.
    const int16_t key = LoadLe16(found.record.data() + layout.key_offset);
    if (key == pen) {
      found.index = mid;
      return found;
    }
    if (key < pen) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  // When the pen is not found, record still holds the bytes of the last record probed.
  return found;
}

}  // namespace veltrano::trugo
