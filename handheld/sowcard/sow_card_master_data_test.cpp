// The sow card's master data through its window on the sample herd: a new
// sow's DyrId taking over a gilt and, cleared again, releasing her; moving a
// sow by typing a pen, with and without pen order; the tap-and-hold on the
// pen field; the recompute run over the whole herd. Each checks the bytes
// the card left in the files.
#include "handheld/sowcard/testing/sow_card_window_fixture.h"

#include <QPushButton>

#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/title_bar.h"

namespace veltrano::trugo {
namespace {

using namespace card_test;

constexpr size_t kGiltSize = 87;

class SowCardMasterDataTest : public SowCardFeedingRowsTest {
 protected:
  Bytes GiltBytes(int gilt) {
    const Bytes b = ReadAll(Data() / "Polte.dat");
    const size_t at = 12 + static_cast<size_t>(gilt) * kGiltSize;
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + kGiltSize));
  }
  static std::string Text(const Bytes& b, size_t at, size_t size) {
    std::string s(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
    return s.substr(0, s.find('\0'));
  }
  // The editor row labelled with TextTable 6 row `label`.
  static int EditorRowLabelled(SowCardDialog& card, int label) {
    grid::CGridCtrl& editor = card.editor_grid();
    for (int row = 1; row < editor.GetRowCount(); ++row) {
      if (editor.GetCellText(row, 0) == TableText(6, label)) return row;
    }
    return -1;
  }
};

TEST_F(SowCardMasterDataTest, ANewSowsClearedDyrIdReleasesTheGiltSheHadReserved) {
  ASSERT_NE(files_->flags().HasGiltFiles, 0);
  // An active female gilt with a whole DyrId, ordered when the herd has one.
  GiltFile gilts(*files_);
  int gilt = -1;
  bool ordered = false;
  ASSERT_TRUE(gilts
                  .ForEach([&](int index, const GiltRecord& g) {
                    if (g.sex() != 0 || g.status() != kGiltActive || g.dyr_id().size() <= 5) return true;
                    if (gilt < 0 || (!ordered && g.order() >= 0)) {
                      gilt = index;
                      ordered = g.order() >= 0;
                    }
                    return true;
                  })
                  .ok());
  ASSERT_GE(gilt, 0);
  const std::string dyr_id = gilts.Read(gilt)->dyr_id();
  const Bytes gilt_before = GiltBytes(gilt);

  // A new sow: her number typed and confirmed; the editor opens on her
  // master data, and her DyrId takes the gilt over.
  SowCardDialog card(*files_);
  card.Create();
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("4790"));
  const int sow = card.sow_index();
  ASSERT_GE(sow, 0);
  ASSERT_EQ(card.edit_kind(), kEventMasterData);
  const int dyr_id_row = EditorRowLabelled(card, 15);
  ASSERT_GT(dyr_id_row, 0);
  if (ordered) host_.AnswerMessageBox(ui::IDOK);  // "... er bestilt"
  RetypeCell(card.editor_grid(), dyr_id_row, 1, QString::fromStdString(dyr_id));
  PressOk(card);
  ASSERT_EQ(card.edit_kind(), 0);
  EXPECT_EQ(Text(StoredSow(sow), 66, 14), dyr_id);
  Bytes taken = GiltBytes(gilt);
  EXPECT_EQ(taken[gilt_layout::kStatus], kGiltTransferred);
  EXPECT_NE(taken[gilt_layout::kFlags] & kGiltStatusChanged, 0);
  EXPECT_EQ(Le16(taken, gilt_layout::kOrder), ordered ? -1 : Le16(gilt_before, gilt_layout::kOrder));

  // Cleared again (Enter in the entry field opens the editor): the gilt is
  // free, marked changed, with no order link back; the sow has no DyrId.
  QApplication::setActiveWindow(&card);
  card.Edit(ids::kEntry)->setFocus();
  QTest::keyClick(card.Edit(ids::kEntry), Qt::Key_Return);
  ASSERT_EQ(card.edit_kind(), kEventMasterData);
  RetypeCell(card.editor_grid(), dyr_id_row, 1, QString());
  PressOk(card);
  EXPECT_EQ(Text(StoredSow(sow), 66, 14), "");
  const Bytes released = GiltBytes(gilt);
  EXPECT_EQ(released[gilt_layout::kStatus], kGiltActive);
  EXPECT_NE(released[gilt_layout::kFlags] & kGiltStatusChanged, 0);
  EXPECT_EQ(Le16(released, gilt_layout::kOrder), Le16(taken, gilt_layout::kOrder));

  // Free again: another new sow can take her.
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("4791"));
  ASSERT_EQ(card.edit_kind(), kEventMasterData);
  RetypeCell(card.editor_grid(), dyr_id_row, 1, QString::fromStdString(dyr_id));
  PressOk(card);
  EXPECT_EQ(Text(StoredSow(card.sow_index()), 66, 14), dyr_id);
  EXPECT_EQ(GiltBytes(gilt)[gilt_layout::kStatus], kGiltTransferred);
  EXPECT_EQ(host_.unexpected(), 0);
  EXPECT_EQ(host_.unused_answers(), 0);
  card.EndDialog(ui::IDOK);
}

// A DyrId typed for a new sow reserves its gilt at once; the sow's record
// gets it only when the editor is confirmed. Every way of leaving the card
// without that gives the gilt back, as clearing the field does.
TEST_F(SowCardMasterDataTest, ATypedDyrIdKeepsItsGiltOnlyWhenTheSowStoresIt) {
  ASSERT_NE(files_->flags().HasGiltFiles, 0);
  // Active female gilts on no order, each with a whole DyrId.
  std::vector<int> free_gilts;
  GiltFile gilts(*files_);
  ASSERT_TRUE(gilts
                  .ForEach([&](int index, const GiltRecord& g) {
                    if (g.sex() == 0 && g.status() == kGiltActive && g.order() < 0 && g.dyr_id().size() > 5) {
                      free_gilts.push_back(index);
                    }
                    return true;
                  })
                  .ok());

  auto press_enter_in_editor = [](SowCardDialog&) {};
  auto frame_close = [](SowCardDialog& card) { card.close(); };
  auto escape = [](SowCardDialog& card) { QTest::keyClick(&card.editor_grid(), Qt::Key_Escape); };
  auto ok = [](SowCardDialog& card) { QTest::mouseClick(&card.title_bar().ok_button(), Qt::LeftButton); };
  auto next_of_series = [](SowCardDialog& card) {
    // The sow work list creates sows in series: delete moves on to the next.
    CardCancelOnDelete = 1;
    ui::CommandBar& bar = *card.command_bar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.ButtonRect(1).center());
    QApplication::processEvents();
    CardCancelOnDelete = 0;
  };
  struct Case {
    const char* name;
    std::function<void(SowCardDialog&)> finish_typing;  // after the DyrId's characters
    std::function<void(SowCardDialog&)> leave;
    bool stored;      // the sow keeps the DyrId and the gilt stays hers
    bool taken;       // the gilt was taken over at all (then marked changed)
  };
  const Case cases[] = {
      {"closed by the window's frame", press_enter_in_editor, frame_close, false, true},
      {"closed by the window's frame while still typing", nullptr, frame_close, false, false},
      {"left for the next sow of a series", press_enter_in_editor, next_of_series, false, true},
      {"editor confirmed with Escape, then closed", press_enter_in_editor, escape, true, true},
      {"editor confirmed with ok, then closed", press_enter_in_editor, ok, true, true},
  };
  ASSERT_GE(free_gilts.size(), std::size(cases));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const int gilt = free_gilts[i];
    const std::string dyr_id = gilts.Read(gilt)->dyr_id();
    const Bytes gilt_before = GiltBytes(gilt);
    const QString number = QStringLiteral("48%1").arg(i + 10);
    sows().FindSowIndex(number.toStdString());
    ASSERT_FALSE(sows().SowFound());

    // A new sow: her number typed and confirmed opens her master data.
    SowCardDialog card(*files_);
    card.Create();
    ASSERT_TRUE(card.title_bar().ok_shown());
    host_.AnswerMessageBox(ui::IDOK);
    TypeAndEnter(card, ids::kSowNumber, number);
    const int sow = card.sow_index();
    ASSERT_GE(sow, 0);
    ASSERT_EQ(card.edit_kind(), kEventMasterData);
    const int row = EditorRowLabelled(card, 15);
    ASSERT_GT(row, 0);
    if (c.finish_typing) {
      RetypeCell(card.editor_grid(), row, 1, QString::fromStdString(dyr_id));
      ASSERT_EQ(GiltBytes(gilt)[gilt_layout::kStatus], kGiltTransferred);  // reserved at once
    } else {
      QApplication::setActiveWindow(&card);
      card.editor_grid().setFocus();
      card.editor_grid().SetFocusCell(row, 1);
      QTest::keyClicks(&card.editor_grid(), QString::fromStdString(dyr_id.substr(0, 1)));
      QApplication::processEvents();
      QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(dyr_id.substr(1)));
    }

    c.leave(card);
    QApplication::processEvents();
    if (!card.ended()) card.close();
    QApplication::processEvents();
    ASSERT_TRUE(card.ended());

    EXPECT_EQ(Text(StoredSow(sow), 66, 14), c.stored ? dyr_id : "");
    const Bytes after = GiltBytes(gilt);
    EXPECT_EQ(after[gilt_layout::kStatus], c.stored ? kGiltTransferred : kGiltActive);
    EXPECT_EQ(after[gilt_layout::kFlags],
              gilt_before[gilt_layout::kFlags] | (c.taken ? kGiltStatusChanged : 0));
    EXPECT_EQ(Le16(after, gilt_layout::kOrder), Le16(gilt_before, gilt_layout::kOrder));
  }
  EXPECT_EQ(host_.unexpected(), 0);
  EXPECT_EQ(host_.unused_answers(), 0);
}

TEST_F(SowCardMasterDataTest, TypingAPenMovesTheSowAndInPenOrderAsksFirst) {
  // Without feeding files the pen field is hers to type into.
  FeedBy({});
  const int sow = LiveSow();
  const Bytes before = StoredSow(sow);
  ASSERT_EQ(Le16(before, 2) & kSowPenChanged, 0);
  CardSowIndex = sow;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(*files_);
  card.Create();

  // Without pen order she moves at once: pen and flag 0x40 in her record.
  TypeAndEnter(card, ids::kPen, QStringLiteral("88"));
  Bytes moved = StoredSow(sow);
  EXPECT_EQ(Text(moved, 44, 5), "88");
  EXPECT_NE(Le16(moved, 2) & kSowPenChanged, 0);
  EXPECT_EQ(card.sow_index(), sow);
  EXPECT_EQ(host_.questions().size(), 0u);

  // Pen order on (the box clicked): a typed pen asks first. OK moves her
  // and the list follows her into the new pen.
  QTest::mouseClick(card.GetDlgItem(ids::kPenOrder), Qt::LeftButton);
  ASSERT_TRUE(card.pen_order_mode());
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(card, ids::kPen, QStringLiteral("89"));
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text.toStdString(), TableTextUtf8(3, 8));
  EXPECT_EQ(host_.questions()[0].caption.toStdString(), TableTextUtf8(3, 7));
  EXPECT_EQ(Text(StoredSow(sow), 44, 5), "89");
  EXPECT_EQ(card.sow_index(), sow);
  EXPECT_EQ(card.pen_order().at(card.pen_order().position()).pen, "89");

  // Cancel leaves her where she is and shows the first sow of the typed
  // pen in pen order.
  const std::string pen(sows().at(sow == 0 ? 1 : 0).current_pen());
  ASSERT_FALSE(pen.empty());
  int first = -1;
  for (int p = 0; p < card.pen_order().count() && first < 0; ++p) {
    if (card.pen_order().at(p).pen == pen) first = card.pen_order().at(p).index;
  }
  host_.AnswerMessageBox(ui::IDCANCEL);
  TypeAndEnter(card, ids::kPen, QString::fromStdString(pen));
  EXPECT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(Text(StoredSow(sow), 44, 5), "89");
  EXPECT_EQ(card.sow_index(), first);
  EXPECT_EQ(card.GetDlgItemText(ids::kPen).toStdString(), pen);
  EXPECT_EQ(host_.unexpected(), 0);
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardMasterDataTest, HoldOnThePenFieldOpensThePenScreenOnHerPen) {
  // A herd with Big Dutchman pens; the screen's runner records its opening.
  FeedBy({});
  WriteAll(Data() / "BigDuSti.dat", Bytes(12, 0));
  Reopen();
  ASSERT_NE(files_->flags().PenFiles & kBigDutchmanPens, 0);
  int opened_pen = -1, opened_mode = 0, opened_sow = 0;
  SetPenScreenRunner(kBigDutchmanPens, [&](QWidget*) {
    opened_pen = PenScreenPen;
    opened_mode = PenScreenMode;
    opened_sow = CardSowIndex;
  });
  const int sow = LiveSow();
  auto card = Card(sow);
  TypeAndEnter(*card, ids::kPen, QStringLiteral("17"));
  ASSERT_EQ(Text(StoredSow(sow), 44, 5), "17");

  auto* pen = dynamic_cast<HoldNotifyWnd*>(card->Edit(ids::kPen));
  ASSERT_NE(pen, nullptr);
  QTest::mousePress(pen, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened_pen >= 0; }, 10000));
  QTest::mouseRelease(pen, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(opened_pen, 17);
  EXPECT_EQ(opened_mode, -1);
  EXPECT_EQ(opened_sow, -1);
  SetPenScreenRunner(kBigDutchmanPens, nullptr);
  card->EndDialog(ui::IDOK);
}

TEST_F(SowCardMasterDataTest, TheRecomputeRunFeedsEverySowByHerStoredStatusAndCloses) {
  // DM5020 pen feeding only, every sow's record empty: the run fills each
  // one. The first sow is stored as removed.
  FeedBy({{"SoData.dat", 24}}, {"StiData.dat"});
  StoreInSow(0, 50, {kStatusRemoved, 0});
  ASSERT_NE(files_->flags().PenSowFiles & kDm5020SowPens, 0);
  CardSowIndex = kCardRecomputeAll;
  CardOpenMode = 0;
  int result = 0;
  {
    SowCardDialog card(*files_);
    result = card.DoModal();
  }
  EXPECT_EQ(result, ui::IDOK);
  EXPECT_EQ(CardOpenMode, kCardOpenLocked);

  const int today = TodayDayNumber();
  int farrowed = 0, removed = 0;
  for (int i = 0; i < sows().size(); ++i) {
    const SowRecord& s = sows().at(i);
    const Bytes so = Stored("SoData.dat", 24, i);
    const int bits = Le16(so, 0);
    if (s.status() == kStatusRemoved) {
      ++removed;
      // Taken out of her pen, marked removed.
      EXPECT_NE(bits & 0x04, 0) << i;
      EXPECT_LT(Le16(so, 22), 0) << i;
      continue;
    }
    // State by status: entered 0, mated 1, farrowed 2, weaned 3.
    EXPECT_EQ(so[dm5020_sow_layout::kState], std::max(0, s.status() - kStatusEntered)) << i;
    if (s.status() == kStatusFarrowed) {
      ++farrowed;
      EXPECT_EQ(static_cast<int8_t>(so[dm5020_sow_layout::kCount]), s.piglets_with_sow()) << i;
      EXPECT_EQ(Le16(so, dm5020_sow_layout::kDay), today - s.status_day()) << i;
      EXPECT_NE(bits & dm5020_sow_layout::kStateBit, 0) << i;
    }
  }
  // The herd has sows of each kind the run treats differently.
  EXPECT_GT(farrowed, 0);
  EXPECT_GT(removed, 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
