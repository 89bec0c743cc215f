// The pen screens of every maker (DM5020 on either feeding computer and in
// halves mode, Big Dutchman, DM6000, Funki, Pellon, Schauer) on a hostile
// pen file: records of any length, a record count that need not match the
// records there, any bytes in them. Through the shared pen-screen model the
// target lists every view, opens each listed pen's detail and sub-grid and
// steps back, then stores one typed edit. Beyond memory safety the screens
// promise that
//   - a listed row is a record that is in the file, showing its own pen
//     number, one cell per column;
//   - a field that does not lie wholly inside the record shows nothing;
//   - looking writes no byte: after listing, opening and stepping back the
//     file is as it was;
//   - an edit changes no record but the edited pen's, and never the file's
//     length.
//
// Input: the maker, the record length (1-96), the record count, the screen's
// mode (bit 7: single pen) and pen, an edit's row and column, a length byte
// and the typed text, then the records' bytes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/pens/big_dutchman_pen_table.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"
#include "handheld/feeding/pens/dm6000_pen_table.h"
#include "handheld/feeding/pens/funki_pellon_schauer_tables.h"
#include "handheld/feeding/pens/pen_screen_model.h"

namespace veltrano::trugo {
namespace {

constexpr int kMakers = 8;
constexpr int kMaxRecordLength = 96;
// Pens opened and stepped through per view: enough to reach every kind of
// cell, few enough to keep a run quick.
constexpr int kOpenedRows = 6;

std::unique_ptr<PenScreenTable> MakeTable(int maker) {
  switch (maker) {
    case 0: return std::make_unique<Dm5020PenTable>(false, false);
    case 1: return std::make_unique<Dm5020PenTable>(true, false);
    case 2: return std::make_unique<Dm5020PenTable>(false, true);
    case 3: return std::make_unique<BigDutchmanPenTable>();
    case 4: return std::make_unique<Dm6000PenTable>(std::vector<std::string>{"Curve 1", "Curve 2"});
    case 5: return std::make_unique<FunkiPenTable>();
    case 6: return std::make_unique<PellonPenTable>();
    default: return std::make_unique<SchauerPenTable>();
  }
}

int16_t PenNumberOf(const std::vector<uint8_t>& record, int key_offset) {
  if (key_offset < 0 || static_cast<size_t>(key_offset) + 2 > record.size()) return 0;
  return static_cast<int16_t>(record[static_cast<size_t>(key_offset)] | record[static_cast<size_t>(key_offset) + 1] << 8);
}

class PenScreenRun {
 public:
  PenScreenRun(const PenScreenTable& table, MemoryRecordFiles& files, int record_length, int records)
      : table_(table), files_(files), record_length_(record_length), records_(records) {}

  void CheckList(const PenScreenModel& model) const {
    const size_t columns = model.columns().size();
    for (const PenListRow& row : model.rows()) {
      fuzz::Check(row.record_index >= 0 && row.record_index < records_, "a listed pen is no record of the file");
      const std::vector<uint8_t> record = files_.Record(table_.file(), row.record_index);
      fuzz::Check(static_cast<int>(record.size()) == record_length_, "a listed pen's record is cut short");
      fuzz::Check(row.pen == PenNumberOf(record, table_.key_offset()), "a listed pen shows another pen number");
      fuzz::Check(row.cells.size() == columns, "a listed pen has a cell too many or too few");
      for (size_t c = 1; c < columns; ++c) {
        const int field = model.columns()[c];
        PenRecord pen(static_cast<size_t>(record_length_));
        if (!pen.Holds(table_.field(field))) {
          fuzz::Check(row.cells[c].text.empty(), "a field outside the record shows a value");
        }
      }
    }
  }

  // Every cell of the open detail, activated.
  static void BrowseDetail(PenScreenModel& model) {
    const auto detail = model.DetailCells();
    for (size_t d = 0; d < detail.size(); ++d) {
      for (int k = 0; k < 4; ++k) (void)model.ActivateDetailCell(static_cast<int>(d), k);
    }
    (void)model.SubGridCells();
  }

  // Opens the first listed pens cell by cell and steps back each time.
  void Browse(PenScreenModel& model) const {
    const int rows = std::min<int>(static_cast<int>(model.rows().size()), kOpenedRows);
    const int columns = static_cast<int>(model.columns().size());
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const Result<PenAction> action = model.ActivateListCell(kFirstPenRow + r, c);
        if (!action.ok()) continue;
        if (model.level() == PenScreenModel::Level::kDetail) BrowseDetail(model);
        (void)model.SubGridCells();
        (void)model.GoToPen(kFirstPenRow + r, 1);
        for (int back = 0; back < 3 && model.level() != PenScreenModel::Level::kList; ++back) {
          (void)model.StepBack();
        }
      }
    }
  }

 private:
  const PenScreenTable& table_;
  MemoryRecordFiles& files_;
  int record_length_;
  int records_;
};

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const std::unique_ptr<PenScreenTable> table = MakeTable(input.Byte() % kMakers);
  const int record_length = 1 + input.Byte() % kMaxRecordLength;
  const int32_t count = input.Byte();
  const uint8_t mode_byte = input.Byte();
  const int16_t pen = static_cast<int16_t>(input.Uint16());
  const int edit_row = input.Byte();
  const int edit_column = input.Byte();
  const std::string typed(fuzz::AsText(input.Bytes(input.Byte())));

  std::vector<std::vector<uint8_t>> records;
  while (!input.empty()) {
    const std::span<const uint8_t> bytes = input.Bytes(static_cast<size_t>(record_length));
    records.emplace_back(bytes.begin(), bytes.end());
  }
  MemoryRecordFiles files;
  files.AddFile(table->file(), record_length, records);
  files.file(table->file()).base_count = count;
  const std::vector<uint8_t> as_given = files.file(table->file()).bytes;
  // The records that are whole in the file and within its count.
  const int readable = std::min<int>(count, static_cast<int>(records.size()));

  const int mode = (mode_byte & 0x80) ? -1 : mode_byte % std::max(table->view_count(), 1);
  PenScreenModel model(*table, files, mode, pen);
  if (!model.Open().ok()) return 0;
  PenScreenRun run(*table, files, record_length, readable);
  if (model.single_pen()) {
    // The one pen's detail, closed again by OK.
    run.BrowseDetail(model);
    while (true) {
      const Result<PenScreenModel::StepBackResult> step = model.StepBack();
      if (!step.ok() || *step == PenScreenModel::StepBackResult::kCloseScreen) break;
    }
    fuzz::Check(files.file(table->file()).bytes == as_given, "looking at one pen wrote to the pen file");
    return 0;
  }
  for (int view = 0; view < table->view_count(); ++view) {
    if (!model.ChangeView(view).ok()) continue;
    run.CheckList(model);
    run.Browse(model);
    run.CheckList(model);
  }
  fuzz::Check(files.file(table->file()).bytes == as_given, "looking at the pens wrote to the pen file");

  if (model.rows().empty()) return 0;
  const int row = kFirstPenRow + edit_row % static_cast<int>(model.rows().size());
  const int column = edit_column % static_cast<int>(model.columns().size());
  const int edited = model.pen_row(row)->record_index;
  if (!model.StoreListEdit(row, column, typed).ok()) return 0;
  const std::vector<uint8_t>& after = files.file(table->file()).bytes;
  fuzz::Check(after.size() == as_given.size(), "an edit changed the pen file's length");
  for (int r = 0; r * record_length < static_cast<int>(after.size()); ++r) {
    if (r == edited) continue;
    const auto from = static_cast<std::ptrdiff_t>(r) * record_length;
    const auto to = std::min<std::ptrdiff_t>(from + record_length, static_cast<std::ptrdiff_t>(after.size()));
    fuzz::Check(std::equal(after.begin() + from, after.begin() + to, as_given.begin() + from),
                "an edit changed another pen's record");
  }
  run.CheckList(model);
  return 0;
}
