// The sow card's rules for a read tag: what the unknown-transponder
// dialog's result means, how a tag is given to a sow, and the summary of a
// found sow that goes to the reader's display.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_record.h"
#include "handheld/datastore/sow_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Results of NoTransponderDialog: 1 nothing done (also for a cancel, so a
// cancel never reads as "the tag went to the sow at index 0"); index + 2
// the tag was given to that sow; index + 1,000,000 a new sow was created.
inline constexpr int kNoTransponderNothing = 1;
inline constexpr int kNoTransponderGivenBase = 2;
inline constexpr int kNoTransponderCreatedBase = 1000000;

// The SowTable index a result names, or -1 for none.
int DecodeNoTransponderResult(int result);

// The tag as read: a text for the text formats (6 and 8), else a number.
struct ReadTag {
  bool text_tag = false;
  int32_t number = 0;
  std::string text;  // the display text of a number, or the text tag (at most 20 bytes)
};

// The tag from what a reader delivered: `text` for a text tag, else `number`.
ReadTag MakeReadTag(bool text_tag, int32_t number, std::string_view text);

// Gives the tag to sow `index` (replacing any earlier one) with the master
// data change flag and writes her record; on failure the table keeps her
// old record.
Status GiveTagToSow(DataFileSet& set, int index, const ReadTag& tag);

// One line of the reader's 12-character display: a left and a right part.
struct ReaderLine {
  std::string left;
  std::string right;
};

// Lines 0..3 for a found sow by her status: number, then the event that set
// the status. `last_main` is her last main row (null when none).
std::array<ReaderLine, 4> ReaderSummary(const SowRecord& sow, int status, int status_day,
                                        const EventRecord* last_main, int herd_day_base);

}  // namespace veltrano::trugo
