// The sow work list's tag reader: a read tag finds its sow, ticks or adds
// her row and, on a MultiReader, shows her pending values whose left and
// right keys then adjust them, each change written at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/event_record.h"
#include "handheld/feeding/stations/station_layouts.h"
#include "handheld/registers/worklist/sow_course_steps.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// What the screen does with the reader. Display lines 0..3 of 12 characters.
class ReaderPanel {
 public:
  virtual ~ReaderPanel() = default;
  virtual bool IsMultiReader() const = 0;
  virtual void ShowText(int line, int column, std::string_view text, int align) = 0;
  virtual void SetLight(char mode) = 0;
  virtual void SetIndicator(char mode) = 0;
  virtual void ClearDisplay() = 0;
};

inline constexpr int kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
inline constexpr int kReaderLeftKey = 2, kReaderRightKey = 4;

// Whether a read tag can name a sow at all: tag 0, an empty text and a text
// that is not digits (with at most one inner '-') cannot.
bool UsableReadTag(bool text_tags, int32_t number, std::string_view text);
// The sow a tag belongs to, or -1. Text tags (readers 6 and 8) compare the
// text tag; others the numeric one. A tag that is not usable matches nothing.
int FindSowByReadTag(const SowTable& table, bool text_tags, int32_t number, std::string_view text);

// One adjustable feeding value on the MultiReader: where it lies in the
// record and how the keys move it.
struct ReaderFeedingValue {
  StationSystem system;
  int offset;
  FieldType type;
  int left_step, left_bound;    // the left key adds left_step while the value is beyond left_bound
  int right_step, right_bound;  // likewise the right key
  uint32_t bit;
};
// The value the keys adjust on the feeding-plan or feeding-adjustment list
// for the first present system, or none.
std::optional<ReaderFeedingValue> ReaderFeedingValueOf(bool adjustment, int station_files);

// What the screen does after a reader key, besides showing the rows again.
enum class ReaderKeyResult {
  kDone,
  // The medicine list asked "create a treatment?" and the answer was yes:
  // the sow card opens on the remembered sow to register a medicine.
  kOpenMedicineCard,
};

class WorkListReader {
 public:
  // REQUIRES: `list` and `panel` outlive the reader.
  WorkListReader(SowWorkList& list, ReaderPanel& panel) : list_(list), panel_(panel), steps_(list.data()) {}

  // A tag of the sow at `sow_index` was read. Returns the row it ticked,
  // added or (on the medicine list) found, or -1.
  Result<int> OnKnownSow(int sow_index);
  // A key of the MultiReader; nothing unless values are on its display.
  Result<ReaderKeyResult> OnKey(int key);

  bool showing_values() const { return showing_; }
  const std::optional<EventRecord>& pending_event() const { return pending_; }
  // The sow of the last tag (-1 before the first).
  int sow_index() const { return sow_index_; }
  // After OnKnownSow: the sow card's opening mode for the work item the tag
  // registered (the rule's action - 1), or 0 when no card is to open (no
  // item, or a MultiReader takes the input).
  int card_mode() const { return card_mode_; }
  // The medicine list's unticked rows of the last sow, bottom row first, and
  // the one the reader shows.
  const std::vector<int>& candidates() const { return candidates_; }
  int current_candidate() const { return candidates_.empty() ? -1 : candidates_[static_cast<size_t>(current_)]; }

 private:
  Result<int> OnMedicineSow(int sow_index);
  void ShowCandidate();
  Result<ReaderKeyResult> MedicineKey(int key);
  bool ReaderTakesInput(const WorkListRule& rule) const;
  Status ShowFeeding(bool adjustment);
  Status ShowRestFeed();
  Status StartPigletRemoval(int row);
  Status ShowPendingEvent(int list_kind);
  Result<std::optional<int64_t>> FindLatestEvent(int16_t animal, int kind);
  Status AdjustValue(int key);
  Status AdjustFeeding(int key);
  Status AdjustPigletCode(int key);
  Status AdjustPregnancy(int key);
  Status AdjustPiglets(int key);
  void ShowLines(std::string_view line1, std::string_view line2, std::string_view left, std::string_view centre,
                 std::string_view right);

  SowWorkList& list_;
  ReaderPanel& panel_;
  CourseFileSteps steps_;
  bool showing_ = false;
  int card_mode_ = 0;
  std::vector<int> candidates_;
  int current_ = 0;
  int row_ = -1;
  int sow_index_ = -1;
  std::optional<EventRecord> pending_;
  int64_t pending_position_ = -1;
  int piglet_code_ = 0;
};

}  // namespace veltrano::trugo
