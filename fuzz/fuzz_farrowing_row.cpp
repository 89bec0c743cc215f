// The farrowing import's conversion of a database row into registration
// records, and the journal of the batch in flight read back from a file.
// A row is refused whole or gives records of the three layouts: the
// farrowing record first, the length of the farrowing last, every record
// naming the same sow, the length under a day. The journal of a converted
// row reads back as it was written, and a damaged journal is refused or
// read as what it encodes.
//
// Input: the row's columns, each a flag byte (odd: NULL) and its text up to
// a zero byte; the whole input is also read as a journal.
#include <cstdint>
#include <string>
#include <vector>

#include "farrowimport/batch_journal.h"
#include "farrowimport/farrowing_row.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/byte_order.h"

namespace {

namespace brovik = veltrano::brovik;
namespace fuzz = veltrano::fuzz;

constexpr size_t kEventLength = 14;
constexpr size_t kFarrowingLength = 26;
constexpr size_t kMedicineLength = 36;
constexpr uint8_t kFarrowingType = 131;
constexpr uint8_t kMedicineType = 136;

// The sow field of a record of `file`.
std::string SowOf(const brovik::PendingRecord& record) {
  const size_t at = record.file == brovik::RegFile::kOttla ? 2 : 4;
  return std::string(record.bytes.begin() + at, record.bytes.begin() + at + brovik::kSowWidth);
}

void CheckRecords(const std::vector<brovik::PendingRecord>& records) {
  fuzz::Check(records.size() >= 2, "a converted row has fewer than its two records");
  const brovik::PendingRecord& first = records.front();
  fuzz::Check(first.file == brovik::RegFile::kTerminal && first.bytes.size() == kFarrowingLength &&
                  first.bytes[0] == kFarrowingType,
              "a row's first record is not its farrowing record");
  const brovik::PendingRecord& last = records.back();
  fuzz::Check(last.file == brovik::RegFile::kOttla && last.bytes.size() == kEventLength &&
                  veltrano::LoadLe16(last.bytes.data()) == brovik::kKindFarrowingLength,
              "a row's last record is not the length of its farrowing");
  const int16_t minutes = veltrano::LoadLe16(last.bytes.data() + 12);
  fuzz::Check(minutes >= 0 && minutes < 24 * 60, "a farrowing lasts a day or more, or less than nothing");
  const std::string sow = SowOf(first);
  for (size_t i = 1; i < records.size(); ++i) {
    const brovik::PendingRecord& record = records[i];
    if (record.file == brovik::RegFile::kOttla) {
      fuzz::Check(record.bytes.size() == kEventLength, "an event record of the wrong length");
      const int16_t kind = veltrano::LoadLe16(record.bytes.data());
      fuzz::Check(kind >= brovik::kKindAlive && kind <= brovik::kKindFarrowingLength, "an event of no known kind");
      fuzz::Check(kind != brovik::kKindFarrowingLength || i + 1 == records.size(),
                  "a farrowing length before the row's last record");
    } else {
      fuzz::Check(record.bytes.size() == kMedicineLength && record.bytes[0] == kMedicineType,
                  "a second terminal record that is no medicine record");
    }
    fuzz::Check(SowOf(record) == sow, "the records of one row name different sows");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  brovik::FarrowingRow row;
  row.id = 1;
  for (int column = 0; column < brovik::kColumnCount; ++column) {
    const bool null = (input.Byte() & 1) != 0;
    const std::string text(fuzz::AsText(input.UpTo(0)));
    if (null) {
      row.SetNull(static_cast<brovik::Column>(column));
    } else {
      row.Set(static_cast<brovik::Column>(column), text);
    }
  }
  const veltrano::Result<std::vector<brovik::PendingRecord>> records = brovik::ConvertRow(row);
  if (records.ok()) {
    CheckRecords(*records);
    brovik::BatchJournal journal;
    journal.ottla_before = 7;
    journal.rows.push_back({row.id, row.Text(brovik::kSow), *records});
    const auto read = brovik::DecodeJournal(brovik::EncodeJournal(journal));
    fuzz::Check(read.ok() && brovik::EncodeJournal(*read) == brovik::EncodeJournal(journal) &&
                    read->RecordsOf(brovik::RegFile::kOttla) == journal.RecordsOf(brovik::RegFile::kOttla),
                "a journal does not read back as written");
  }

  const std::string_view bytes = fuzz::AsText({data, size});
  const auto journal = brovik::DecodeJournal(bytes);
  if (journal.ok()) {
    fuzz::Check(brovik::EncodeJournal(*journal) == bytes, "a journal read is not what its bytes encode");
  }
  return 0;
}
