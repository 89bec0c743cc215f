// A gilt entering the herd as a sow created on the handheld: the DyrId or
// transponder typed or read for the sow is looked up among the gilts; the
// gilt found is checked (female, active, perhaps ordered), its identity and
// breeding data go into the sow's record, and the gilt is marked reserved.
// The gilt the sow's previous value pointed to is released, also when the
// value is cleared.
//
// The sow's record is the field editor's copy in memory; the card writes it
// when the editor is confirmed. The gilt file is written at once; a failed
// write is returned and leaves the gilts and the sow's record as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_store_prompts.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class GiltTakeOver {
 public:
  // `pause_reader` puts the reader on standby with its alarm signal on; it
  // runs before every message when a read tag started the call.
  GiltTakeOver(GiltFile& gilts, const HandheldSettings& settings, DataStorePrompts& prompts,
               std::function<void()> pause_reader = {})
      : gilts_(gilts), settings_(settings), prompts_(prompts), pause_reader_(std::move(pause_reader)) {}

  // Each returns true when the new value is accepted (the sow's record then
  // holds it and what the gilt brought), false when refused (nothing
  // changed).
  Result<bool> ByDyrId(SowRecord& sow, std::string_view old_text, std::string_view new_text);
  Result<bool> ByTag(SowRecord& sow, int32_t old_tag, int32_t new_tag, bool from_reader);
  Result<bool> ByTextTag(SowRecord& sow, std::string_view old_text, std::string_view new_text, bool from_reader);

  // The take-over of gilt `index` after its checks.
  Result<bool> TakeGilt(SowRecord& sow, int index, bool from_reader);

  // The edited copy `dropped` of the sow's record goes unstored: the gilts
  // are put back in step with her record as stored. A gilt the copy points
  // to and `stored` does not is released, as clearing the value does; one
  // that `stored` points to and the copy released is reserved for her again.
  // Asks nothing. `text_tags`: gilts are known by their text transponder,
  // not the number (the reader reads text tags).
  Status Restore(const SowRecord& stored, const SowRecord& dropped, bool text_tags);

 private:
  enum class Kind { kDyrId, kTag, kTextTag };
  struct Found {
    int old_gilt = -1;
    int new_gilt = -1;
  };

  Result<Found> Find(Kind kind, std::string_view old_text, std::string_view new_text, int32_t old_tag,
                     int32_t new_tag) const;
  Result<bool> Complete(Kind kind, SowRecord& sow, const Found& found, std::string_view new_text, int32_t new_tag,
                        bool from_reader);
  int Ask(std::string_view text, PromptButtons buttons, bool from_reader);
  // Gilt `index` with `status`, marked changed on the handheld.
  Status MarkStatus(int index, int8_t status);

  GiltFile& gilts_;
  const HandheldSettings& settings_;
  DataStorePrompts& prompts_;
  std::function<void()> pause_reader_;
};

}  // namespace veltrano::trugo
