// A read tag that no sow carries (template 110): the user types a sow
// number, then gives the tag to that sow or creates a new sow with it.
// The result is one of the NoTransponder results of tag_reading.h; a cancel
// (Escape) is "nothing done", never "the tag went to the sow at index 0".
#pragma once

#include <QString>

#include "handheld/sowcard/tag_reading.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;
class IsoReader;

// The reader's current tag as the card reads it: a text for the text tag
// formats (6 and 8, at most 20 bytes), else the number with its display
// text.
ReadTag ReadTagOf(const IsoReader& reader, int16_t tag_format);

class NoTransponderDialog : public ui::Dialog {
 public:
  NoTransponderDialog(DataFileSet& files, ReadTag tag, QWidget* parent = nullptr);

  // Enter in the number field: finds the typed number and offers "Skift
  // transponder" (she exists) or "Opret ny so".
  void CommitNumber();

  int found_index() const { return found_index_; }
  bool found() const { return found_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  bool PreTranslateMessage(const ui::Message& msg) override;
  void OnCancel() override;

 private:
  void Apply();

  DataFileSet& files_;
  ReadTag tag_;
  QString number_text_;
  QString transponder_text_;
  QString last_number_text_;
  std::string number_;      // the committed number, 8-bit, cleaned
  int found_index_ = -1;    // her SowTable index, or where she would be inserted
  bool found_ = false;
};

}  // namespace veltrano::trugo
