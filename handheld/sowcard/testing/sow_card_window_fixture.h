// The sow card's window on a sample herd, for the tests that drive it as a
// user would: the card opened by its hand-over values, typing into its
// fields, the grids' notifications, the herd's files read back.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridScreenTestSupport.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "handheld/shell/ui_prompts.h"
#include "handheld/sowcard/no_transponder_dialog.h"
#include "handheld/sowcard/pen_screens.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/sowcard/sow_card_runner.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/modal_test_support.h"
#include "platform/ui/virtual_keys.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"
namespace veltrano::trugo::card_test {

namespace fs = std::filesystem;
namespace ids = sow_card_ids;
using trugo::testing::ReaderRig;

// The sow (not removed) with the most medicine rows.
inline int SowWithMedicine(DataFileSet& files) {
  SowCardModel model(files);
  int best = 0, most = -1;
  for (int i = 0; i < files.sow_table().size(); ++i) {
    model.set_sow_index(i);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    if (model.status() != kStatusRemoved && model.lists().medicine.count() > most) {
      most = model.lists().medicine.count();
      best = i;
    }
  }
  return best;
}

class SowCardDialogTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    ASSERT_TRUE(files_->OpenDataFiles());
    InstallProcessDataFileSet(files_.get());
    CardSowIndex = -1;
    CardOpenMode = 0;
    PenScreenPen = 0;
    PenScreenMode = 0;
  }
  void TearDown() override {
    theIsoReader = nullptr;
    InstallProcessDataFileSet(nullptr);
    LanguageIndex = saved_language_;
  }

  SowTable& sows() { return files_->sow_table(); }

  // The sow with the most main events: the richest cycle grid.
  int SowWithHistory() {
    SowCardModel model(*files_);
    int best = 0;
    int most = -1;
    for (int i = 0; i < sows().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      if (model.lists().main.count() > most) {
        most = model.lists().main.count();
        best = i;
      }
    }
    return best;
  }

  // A new sow "4711" with two litters behind her, the second still nursing:
  // mated, farrowed 12 (+1 fostered), weaned 4 then 6, mated, farrowed 14.
  int SowWithKnownHistory() {
    const int index = sows().FindSowIndex("4711");
    EXPECT_FALSE(sows().SowFound());
    EXPECT_TRUE(CreateNewSow(*files_, index, "4711", "12").ok());
    SowCardModel model(*files_);
    model.set_sow_index(index);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    const int today = TodayDayNumber();
    struct Step {
      int kind;
      int days_ago;
      std::function<void(EventRecord&)> fill;
    };
    const Step steps[] = {
        {kEventMating, 320, [](EventRecord& e) { e.set_boar(0, "D117"); e.set_kind_flags(static_cast<int8_t>(e.kind_flags() | kEventKindFlag)); }},
        {kEventFarrowing, 205, [](EventRecord& e) { e.set_born_alive(12); e.set_stillborn(1); e.set_fostered(1); }},
        {kEventWeaning, 180, [](EventRecord& e) { e.set_weaned(4); e.set_weight(280); e.set_kind_flags(static_cast<int8_t>(e.kind_flags() | kEventKindFlag)); }},
        {kEventWeaning, 177, [](EventRecord& e) { e.set_weaned(6); e.set_weight(420); e.set_to_pen("31"); }},
        {kEventMating, 170, [](EventRecord& e) { e.set_boar(0, "Y402"); e.set_boar(1, "Y405"); }},
        {kEventFarrowing, 55, [](EventRecord& e) { e.set_born_alive(14); e.set_stillborn(2); e.set_females_or_weak(6); }},
    };
    for (const Step& step : steps) {
      EXPECT_TRUE(model.AppendEvent(step.kind, static_cast<int16_t>(today - step.days_ago), 0).ok());
      const int row = model.lists().main.count() - 1;
      step.fill(model.lists().main.rows[static_cast<size_t>(row)]);
      EXPECT_TRUE(model.RewriteEvent(step.kind, row).ok());
    }
    return index;
  }

  // Types `text` into a field of `dialog` and presses Enter in it.
  static void TypeAndEnter(ui::Dialog& dialog, int id, const QString& text) {
    QLineEdit* edit = dialog.Edit(id);
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // Real keys into a cell of `grid`: the first character typed on the cell
  // opens its editor over what it held, the rest follows, Enter ends the
  // edit. An empty `text` is typed as a character taken back.
  static void RetypeCell(grid::CGridCtrl& grid, int row, int column, const QString& text) {
    QApplication::setActiveWindow(grid.window());
    grid.setFocus();
    grid.SetFocusCell(row, column);
    QTest::keyClicks(&grid, text.isEmpty() ? QStringLiteral("x") : text.left(1));
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    if (text.isEmpty()) {
      QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(editor, text.mid(1));
    }
    ASSERT_EQ(editor->text(), text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  // Runs `act` on the unknown-transponder dialog as soon as it is open.
  void WhenUnknownTagDialogOpens(std::function<void(NoTransponderDialog&)> act) {
    QObject::connect(&watcher_, &QTimer::timeout, [this, act] {
      auto* dialog = dynamic_cast<NoTransponderDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || handled_) return;
      handled_ = true;
      act(*dialog);
    });
    watcher_.start(20);
  }

  // A reader whose last tag is `number`; the card reads it on WM_READER_TAG.
  std::unique_ptr<ReaderRig> ReaderWithTag(int32_t number) {
    auto rig = testing::AllflexRigWithTag(number);
    EXPECT_EQ(rig->reader->tag_number(), number);
    theIsoReader = rig->reader.get();
    return rig;
  }

  // The card's text of a cycle-grid cell.
  static std::string Cell(SowCardDialog& card, int row, int col) { return card.event_grid().GetCellText(row, col); }

  // The page-grid row whose cell in `column` belongs to list entry `item`
  // (-1 the new-event cell); -1 when none.
  static int RowOf(SowCardDialog& card, int column, int item) {
    grid::CGridCtrl& grid = card.event_grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
      if (grid.GetCellData(row, column) == item) return row;
    }
    return -1;
  }

  static ui::LRESULT Notify(ui::Dialog& screen, int id, int code, int row, int col) {
    return grid::testing::SendGridNotify(screen, id, code, row, col);
  }
  // Enter (or tap-and-hold) on a cell of the page grid or of the editor.
  static void Activate(SowCardDialog& card, int id, int row, int col) { Notify(card, id, grid::GRIDN_ACTIVATE, row, col); }
  // The user typed `text` into a value cell of the field editor and ended
  // the edit with Enter; the grid's answer.
  static ui::LRESULT TypeInEditor(SowCardDialog& card, int row, const std::string& text) {
    grid::CGridCtrl& editor = card.editor_grid();
    Notify(card, ids::kEditorGrid, grid::GRIDN_BEGINEDIT, row, 1);
    editor.SetCellText(row, 1, text);
    editor.m_bLastEditAccepted = 1;
    const ui::LRESULT answer = Notify(card, ids::kEditorGrid, grid::GRIDN_ENDEDIT, row, 1);
    QApplication::processEvents();
    return answer;
  }
  static void PressOk(SowCardDialog& card) {
    card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, ui::BN_CLICKED), 0);
    QApplication::processEvents();
  }

  // The sow's lists as the event file holds them.
  SowEventLists Stored(int index) {
    SowCardModel model(*files_);
    model.set_sow_index(index);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    return model.lists();
  }

  template <typename Screen>
  void OnNextModal(std::function<void(Screen&)> act) {
    ui::testing::OnNextModal<Screen>(std::move(act), &modal_screens_);
  }
  static void DoubleTap(ui::Dialog& list, int row) {
    list.List(generic_ids::kList)->setCurrentRow(row);
    list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(generic_ids::kList, ui::LBN_DBLCLK), 0);
  }

  // A nursing sow "4712": mated, and farrowed `days` ago with 11 live-born.
  int NursingSow(int days) {
    const int index = sows().FindSowIndex("4712");
    EXPECT_TRUE(CreateNewSow(*files_, index, "4712", "12").ok());
    SowCardModel model(*files_);
    model.set_sow_index(index);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    const int farrowed = TodayDayNumber() - days;
    EXPECT_TRUE(model.AppendEvent(kEventMating, static_cast<int16_t>(farrowed - 115), 0).ok());
    EXPECT_TRUE(model.AppendEvent(kEventFarrowing, static_cast<int16_t>(farrowed), 0).ok());
    model.lists().main.rows.back().set_born_alive(11);
    EXPECT_TRUE(model.RewriteEvent(kEventFarrowing, 1).ok());
    return index;
  }

  UiPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  QTimer watcher_;
  bool handled_ = false;
  int saved_language_ = LanguageIndex;
  int modal_screens_ = 0;
};

using Bytes = std::vector<uint8_t>;

inline Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline int Le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class SowCardFeedingRowsTest : public SowCardDialogTest {
 protected:
  // Reopens the herd fed by the files named (each sow's record zero, then
  // `records` put in); every other station and pen-feeding file is gone.
  void FeedBy(const std::vector<std::pair<std::string, int>>& feeding_files,
              const std::vector<std::string>& keep = {}) {
    const int sows = this->sows().size();
    InstallProcessDataFileSet(nullptr);
    files_.reset();
    for (const char* name : {"Trans.dat", "Besog.dat", "SoData.dat", "StiData.dat", "Nedap.dat", "BigDutch.dat",
                             "Schauer.dat", "ManneBck.dat", "Velos.dat", "FunkiSow.dat", "FunkiPen.dat"}) {
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) fs::remove(Data() / name);
    }
    for (const auto& [name, size] : feeding_files) {
      // Header: no counts (the files are indexed by position), the sow
      // file's generation.
      Bytes b(12, 0);
      const Bytes soer = ReadAll(Data() / "Soer.dat");
      std::copy(soer.begin() + 8, soer.begin() + 12, b.begin() + 8);
      b.resize(b.size() + static_cast<size_t>(sows * size), 0);
      WriteAll(Data() / name, b);
    }
    Reopen();
  }
  void Reopen() {
    InstallProcessDataFileSet(nullptr);
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    ASSERT_TRUE(files_->OpenDataFiles());
    InstallProcessDataFileSet(files_.get());
  }

  fs::path Data() const { return temp_.path() / "My Documents"; }

  // The first sow that is not removed, by her events and her stored status.
  int LiveSow() {
    SowCardModel model(*files_);
    for (int i = 0; i < sows().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      if (model.status() != kStatusRemoved && sows().at(i).status() != kStatusRemoved) return i;
    }
    ADD_FAILURE() << "no live sow";
    return 0;
  }
  // The sow's record of `name` as stored.
  Bytes Stored(const std::string& name, int size, int index) {
    const Bytes b = ReadAll(Data() / name);
    const size_t at = 12 + static_cast<size_t>(sows().at(index).file_number() - 1) * static_cast<size_t>(size);
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + size);
  }
  void Store(const std::string& name, int size, int index, size_t offset, std::initializer_list<uint8_t> bytes) {
    Bytes b = ReadAll(Data() / name);
    const size_t at = 12 + static_cast<size_t>(sows().at(index).file_number() - 1) * static_cast<size_t>(size) + offset;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    WriteAll(Data() / name, b);
  }

  std::unique_ptr<SowCardDialog> Card(int index, int page = kPageOverview) {
    CardSowIndex = index;
    CardOpenMode = -page;
    auto card = std::make_unique<SowCardDialog>(*files_);
    card->Create();
    return card;
  }
  static void Click(SowCardDialog& card, int id, int check) {
    card.CheckDlgButton(id, check);
    card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<std::uint16_t>(id), ui::BN_CLICKED), 0);
  }
  // An accepted edit of a page-grid cell, as the grid reports it.
  static ui::LRESULT EditCell(SowCardDialog& card, int row, int column, const std::string& typed) {
    grid::GridNotify n;
    n.idFrom = static_cast<uintptr_t>(ids::kEventGrid);
    n.iRow = row;
    n.iColumn = column;
    n.code = grid::GRIDN_BEGINEDIT;
    card.SendMessage(ui::WM_NOTIFY, ids::kEventGrid, reinterpret_cast<ui::LPARAM>(&n));
    card.event_grid().SetCellText(row, column, typed);
    card.event_grid().m_bLastEditAccepted = 1;
    n.code = grid::GRIDN_ENDEDIT;
    return card.SendMessage(ui::WM_NOTIFY, ids::kEventGrid, reinterpret_cast<ui::LPARAM>(&n));
  }
  static std::string Shown(SowCardDialog& card, int id) { return card.GetDlgItemText(id).toStdString(); }

  // The SowRecord of table entry `index` as "Soer.dat" holds it, and bytes
  // put into it there (the set is opened again).
  Bytes StoredSow(int index) {
    const Bytes b = ReadAll(Data() / "Soer.dat");
    const auto at = static_cast<std::ptrdiff_t>(SowRecordAt(index));
    return Bytes(b.begin() + at, b.begin() + at + static_cast<std::ptrdiff_t>(kSowRecordSize));
  }
  void StoreInSow(int index, size_t offset, std::initializer_list<uint8_t> bytes) {
    Bytes b = ReadAll(Data() / "Soer.dat");
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(SowRecordAt(index) + offset));
    WriteAll(Data() / "Soer.dat", b);
    Reopen();
  }
  size_t SowRecordAt(int index) {
    return 12 + static_cast<size_t>(sows().at(index).file_number() - 1) * kSowRecordSize;
  }
};

}  // namespace veltrano::trugo::card_test
