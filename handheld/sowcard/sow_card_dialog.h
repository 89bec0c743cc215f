// The sow card (template 130): one sow with her master data, one of eight
// pages in the page grid, and her statistics. The rules live in the plain
// classes beside it (SowCardModel, the cycle grid, navigation, tag reading);
// this window wires them to its controls, keys, command bar and timers.
//
// Layout of the window, top to bottom: the command bar (page button, delete,
// reader), two master-data lines, the page grid 1002 (the field editor 1003
// lies over it while it is open), the statistics grid 1008.
//
// Files: sow_card_dialog.cpp (frame: opening, pages, keys, timers, OK),
// sow_card_master_data.cpp (choosing the sow, pen, pen order, master data
// and removal edits), sow_card_reader.cpp (tag reader), sow_card_pages.cpp
// (the list and station pages, in-place edits, deleting, registering at
// once), sow_card_feeding_rows.cpp (the feeding rows), sow_card_editor.cpp
// (the field editor, Enter and tap-and-hold on the page grid and the lists
// and screens they open), card_grids.cpp (the cells of the page, editor and
// statistics grids).
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "handheld/shell/ui_prompts.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/event_editing.h"
#include "handheld/sowcard/feeding_rows.h"
#include "handheld/sowcard/sow_card_model.h"
#include "handheld/sowcard/sow_navigation.h"
#include "handheld/sowcard/station_page.h"
#include "handheld/sowcard/tag_reading.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;
class IsoReader;

class SowCardDialog : public ui::Dialog {
 public:
  // Reads CardSowIndex and CardOpenMode and rewrites CardOpenMode by the
  // opening table.
  explicit SowCardDialog(DataFileSet& files, QWidget* parent = nullptr);
  ~SowCardDialog() override;

  // --- Used by every page and by the field editor ------------------------
  // Refreshes the card for the shown sow and page; `scroll` brings the
  // new-event cell into view.
  void ShowSow(bool scroll);
  // Loads the shown sow's events and master data, then ShowSow.
  void LoadSow(bool scroll);
  // Re-derives status, parity, piglets and statistics; with `rebuild` also
  // refills the cycle grid of the current page.
  void BuildCycleGrid(bool scroll, bool rebuild);
  // Control text from TextTable 6 row 12 + n.
  void SetLabel(int control, int n);
  void SetPage(int page);

  // --- Master data --------------------------------------------------------
  void CommitSowNumber();
  void CommitPen();
  void StepSow(bool forward, bool scroll);
  void BuildPenOrder();
  void EditMasterData();
  void EditRemoval();
  void ShowMasterDataLabels();

  // --- Tag reader ---------------------------------------------------------
  // A tag as the reader delivered it (WM_READER_TAG reads it from the reader
  // and calls this).
  void OnTagRead(const ReadTag& tag);

  // --- What tests and openers look at ------------------------------------
  SowCardModel& model() { return model_; }
  FeedingRows& feeding() { return feeding_; }
  int page() const { return page_; }
  int sow_index() const { return model_.sow_index(); }
  int edit_kind() const { return editing_.editor().kind; }
  bool reader_in_use() const { return reader_in_use_; }
  bool editor_changed() const { return editing_.editor().changed; }
  const SowRecord& edited_sow() const { return editing_.editor().sow; }
  const EditorState& editor() const { return editing_.editor(); }
  bool pen_order_mode() const { return pen_order_mode_; }
  const PenOrder& pen_order() const { return pen_order_; }
  grid::CGridCtrl& event_grid() { return event_grid_; }
  grid::CGridCtrl& editor_grid() { return editor_grid_; }
  grid::CGridCtrl& stats_grid() { return stats_grid_; }
  ui::CommandBar* command_bar() const { return command_bar_.get(); }
  const QString& removal_text() const { return removal_text_; }
  bool removal_shown() const { return removal_shown_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnTimer(unsigned id) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  ui::LRESULT OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  void OnSize(int width, int height) override;

 private:
  // Frame (sow_card_dialog.cpp).
  void SetUpStatisticsGrid();
  void SetUpCommandBar();
  ui::CommandBarButton PageButton() const;
  ui::CommandBarButton ReaderButton(int image) const;
  void ShowPageMenu();
  bool AnyGridEditing() const;
  void ShowRemovalDay();
  // `edited`: the list entry and column an edit just changed; the focus
  // goes on along that entry.
  struct EditedCell {
    int entry = -1;
    int column = -1;
  };
  void ShowListPage(bool scroll, const std::optional<EditedCell>& edited);
  void ShowStationPage(bool scroll);
  // The feeding stations follow a main event of the sow (`refresh`: redraw
  // the feeding rows afterwards); a failed write is returned.
  Status ApplyEventToFeeding(bool refresh, int kind, int16_t day, int piglets);
  void ScrollToEnd();
  void RecomputeNext();
  void ShowWriteError(const Status& status);
  // Every way the card ends: a field editor still open is discarded first.
  void EndCard(int result);
  bool HasFeedingRows() const;

  // The field editor and Enter on the page grid (sow_card_editor.cpp).
  // OpenFieldEditor shows the editor on what `editing_` has opened;
  // FillFieldEditor writes its values again.
  void OpenFieldEditor();
  void FillFieldEditor();
  EditorContext FieldEditorContext() const;
  // OK with the editor open: writes, closes and shows the page again; a
  // failed write is shown and the editor stays open.
  void ConfirmFieldEditor();
  // The window's part of closing the editor (its state is closed already).
  void CloseFieldEditor();
  void OnEditorGridBeginEdit();
  ui::LRESULT OnEditorGridEndEdit(int row, int column);
  void OnEditorGridActivate(int row);
  void OnPageGridActivate(int row, int column);
  // What an accepted edit asks of the page besides the answer.
  void FollowEditOutcome(const EditOutcome& out);
  void RunGiltNumberingFor(const Activation& act);
  void RunRuleEditor(int rule_index);
  // The code or journal list on `current`; nullopt when not chosen.
  std::optional<std::string> PickCode(const std::string& current);
  std::optional<int32_t> PickJournal(int32_t current);
  // Reading goes on after an edit when the card drives a connected reader.
  void ResumeReadingAfterEdit();

  // List and station pages, in-place edits, delete (sow_card_pages.cpp).
  ui::LRESULT OnPageGridEndEdit(int row, int column);
  void DeleteEntry();
  void RegisterAtOnce();
  std::vector<std::string> RuleNamesOf(int list) const;

  // Master data (sow_card_master_data.cpp).
  bool OnMasterDataCommand(int id, int code);
  bool OnMasterDataKey(int id, int vk);
  void OnFocus(int id, bool gained);
  void FillMasterDataTexts();
  void CreateSow(int index, const std::string& number, const QString& previous);
  void RefreshPenOrder();
  void SetShownSowPen(const std::string& pen);
  void OpenPenScreen();
  void SelectSowNumberText();

  // Feeding rows (sow_card_feeding_rows.cpp): the strip of the sow's
  // station and pen-feeding values between the master data and the page
  // grid; every commit writes her record at once.
 public:
  // Shows the rows of the shown sow's systems with their stored values.
  void ShowFeedingRows();
  const FeedingView& feeding_view() const { return feeding_view_; }

 private:
  void BindFeedingRowControls();
  void SetUpFeedingRows();
  void FillFeedingControl(int id);
  bool OnFeedingCommand(int id, int code);
  bool OnFeedingKey(int id, int vk);
  void OnFeedingHold(int id);
  void CommitFeedingControl(int id);
  bool FeedingTypingFits(int id, const QString& text);
  // The sow's DM5020 or Funki pen screen (`timer`: opened by tap-and-hold,
  // which goes back to the pen screen the card was opened from).
  void OpenSowPenScreen(bool funki, bool timer);

  // Tag reader (sow_card_reader.cpp).
  void OnReaderTag();
  void OnReaderState();
  void OnReaderCommand();
  void AttachReader();
  void ReaderToStandby(bool alarm);
  void ReaderResume(bool clear_display);
  void TagToMasterData(const ReadTag& tag, int found);
  void ShowTagOnReader(const ReadTag& tag);
  void ShowSowOnReader();
  int ReaderImage() const;
  int ReaderButtonIndex() const;

  DataFileSet& files_;
  UiPrompts prompts_;
  GiltFile gilts_;
  SowCardModel model_;
  DataFileRecords record_files_;
  FeedingRows feeding_;
  EventEditing editing_;
  StationPage station_page_;
  CardOpening opening_;

  HoldNotifyWnd sow_number_edit_;
  HoldNotifyWnd entry_edit_;
  HoldNotifyWnd pen_edit_;
  HoldNotifyWnd removal_edit_;
  grid::CGridCtrl event_grid_;
  grid::CGridCtrl editor_grid_;
  grid::CGridCtrl stats_grid_;
  std::unique_ptr<ui::CommandBar> command_bar_;

  // Values of the controls.
  QString sow_number_text_;
  QString entry_text_;
  QString pen_text_;
  QString removal_text_;
  QString breed_text_;
  int pen_order_mode_ = 0;

  QString last_sow_number_text_;  // the last committed sow number
  QString sow_pen_text_;          // the shown sow's current pen

  bool focus_sow_number_ = false;
  bool focus_pen_ = false;
  bool focus_entry_ = false;
  bool focus_removal_ = false;
  bool reader_in_use_ = false;    // the card drives the tag reader
  bool removal_shown_ = false;    // the removal edit shows a removal day (drawn red)

  int16_t page_ = kPageOverview;
  int next_menu_ = -1;            // command-bar menu to open next from the page menu
  std::optional<EditedCell> edited_cell_;  // a list-page edit the page is shown again for
  int reader_image_ = -1;         // image of the reader button; -1 no button

  PenOrder pen_order_;
  CycleGridLayout cycle_layout_;  // the cycle grid as last built (its piglet cell)

  // Feeding rows.
  HoldNotifyWnd dm5020_pen_edit_;   // 1020: tap-and-hold opens the DM5020 pen screen
  HoldNotifyWnd funki_pen_edit_;    // 1033: tap-and-hold opens the Funki pen screen
  FeedingView feeding_view_;        // what the rows show (the stored values)
  int feeding_field_ = 0;           // the feeding edit being typed in; 0 none
};

}  // namespace veltrano::trugo
