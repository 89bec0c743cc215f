/*
 * Links a sow's DyrId, numeric tag or text tag to a record in the gilt file. Find scans the gilts
 * once to locate both the gilt carrying the old value and the gilt carrying the new value.
 * Complete then either takes the new gilt through TakeGilt, or asks the user to confirm a value no
 * gilt carries. It then sets the value on the sow and marks the old gilt active again, restoring
 * the sow and the taken gilt if that last write fails. Restore does the same bookkeeping when a
 * copy of the sow is dropped in favour of the stored record. Every prompt goes through Ask.
 */
#include "handheld/sowcard/gilt_take_over.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

// A typed DyrId longer than this is compared whole; a shorter one is a
// running number.
constexpr size_t kRunningNumberLength = 5;

namespace rows {
constexpr int kGiltCaption = 17;         // table 1: "Polte"
constexpr int kTransponderUnknown = 16;  // table 3: "Transponder %s findes ikke"
constexpr int kDyrIdUnknown = 19;        // "DyrId %ld findes ikke"
constexpr int kLbnrUnknown = 20;         // "Lbnr %ld findes ikke"
constexpr int kNotFemale = 27;           // "Det er ikke en sopolt"
constexpr int kNotActive = 28;           // "Polten er ikke aktiv"
constexpr int kOrdered = 29;             // "%ld er bestilt"
}  // namespace rows

// The format comes from a text table and must take one string. Output beyond 159 characters is cut
// off.
std::string FormatText(std::string_view format, std::string_view value) {
  char text[160];
  std::snprintf(text, sizeof text, std::string(format).c_str(), std::string(value).c_str());
  return text;
}

std::string FormatNumber(std::string_view format, long value) {
  char text[160];
  std::snprintf(text, sizeof text, std::string(format).c_str(), value);
  return text;
}

// The farm number in front of a DyrId's last 7 characters; 0 when there is
// none or it does not fit the sow record's field.
int16_t FarmOfDyrId(std::string_view dyr_id) {
  // A DyrId of "12345678901" has the prefix "1234", which gives farm 1234. Ids of 7 characters or
  // fewer, a prefix that does not parse, and values above INT16_MAX all give 0.
  if (dyr_id.size() < 8) return 0;
  const long farm = std::strtol(std::string(dyr_id.substr(0, dyr_id.size() - 7)).c_str(), nullptr, 10);
  return farm > 0 && farm <= INT16_MAX ? static_cast<int16_t>(farm) : 0;
}

}  // namespace

int GiltTakeOver::Ask(std::string_view text, PromptButtons buttons, bool from_reader) {
  // A prompt raised by a reader scan first calls pause_reader_, when one is set, before the
  // message box opens.
  if (from_reader && pause_reader_) pause_reader_();
  return prompts_.MessageBox(text, TableText(1, rows::kGiltCaption), buttons);
}

Result<GiltTakeOver::Found> GiltTakeOver::Find(Kind kind, std::string_view old_text, std::string_view new_text,
                                               int32_t old_tag, int32_t new_tag) const {
  Found found;
  // Whether gilt `g` carries the value; an empty value or tag 0 matches none.
  auto matches = [kind](const GiltRecord& g, std::string_view text, int32_t tag) {
    switch (kind) {
      case Kind::kDyrId:
        if (text.empty()) return false;
        // A DyrId of 6 or more characters must match exactly. Shorter text is read as a running
        // number, so "42" finds the gilt whose GiltLbnr is 42.
        if (text.size() > kRunningNumberLength) return g.dyr_id() == text;
        {
          // Ids shorter than 7 characters have no running number (-1), so
          // a typed "-1" must not find them.
          const int32_t lbnr = GiltLbnr(g.dyr_id());
          return lbnr >= 0 && lbnr == std::strtol(std::string(text).c_str(), nullptr, 10);
        }
      case Kind::kTag:
        return tag != 0 && g.transponder() == tag;
      case Kind::kTextTag:
        // Only the first kTextTransponderSize characters of the typed text are compared with the
        // stored text tag.
        return !text.empty() && g.text_transponder() == text.substr(0, gilt_layout::kTextTransponderSize);
    }
    return false;
  };
  Status s = gilts_.ForEach([&](int index, const GiltRecord& g) {
    if (found.old_gilt < 0 && matches(g, old_text, old_tag)) found.old_gilt = index;
    if (found.new_gilt < 0 && matches(g, new_text, new_tag)) found.new_gilt = index;
    // The callback keeps returning true while either index is still missing, so the scan can end
    // once both are found.
    return found.old_gilt < 0 || found.new_gilt < 0;
  });
  if (!s.ok()) return s;
  return found;
}

Result<bool> GiltTakeOver::ByDyrId(SowRecord& sow, std::string_view old_text, std::string_view new_text) {
  Result<Found> found = Find(Kind::kDyrId, old_text, new_text, 0, 0);
  if (!found.ok()) return found.status();
  return Complete(Kind::kDyrId, sow, *found, new_text, 0, false);
}

Result<bool> GiltTakeOver::ByTag(SowRecord& sow, int32_t old_tag, int32_t new_tag, bool from_reader) {
  Result<Found> found = Find(Kind::kTag, {}, {}, old_tag, new_tag);
  if (!found.ok()) return found.status();
  return Complete(Kind::kTag, sow, *found, {}, new_tag, from_reader);
}

Result<bool> GiltTakeOver::ByTextTag(SowRecord& sow, std::string_view old_text, std::string_view new_text,
                                     bool from_reader) {
  Result<Found> found = Find(Kind::kTextTag, old_text, new_text, 0, 0);
  if (!found.ok()) return found.status();
  return Complete(Kind::kTextTag, sow, *found, new_text, 0, from_reader);
}

Result<bool> GiltTakeOver::Complete(Kind kind, SowRecord& sow, const Found& found, std::string_view new_text,
                                    int32_t new_tag, bool from_reader) {
  // These copies allow the take-over to be reverted if releasing the old gilt fails later.
  const SowRecord before = sow;
  std::optional<GiltRecord> taken_before;
  if (found.new_gilt >= 0) {
    Result<GiltRecord> gilt = gilts_.Read(found.new_gilt);
    if (!gilt.ok()) return gilt.status();
    taken_before = *gilt;
    // The gilt's prompts pause the reader only for tag take-overs that came from a scan; a DyrId
    // is typed, so it never pauses. A refusal or error is returned as is, with the sow untouched.
    Result<bool> taken = TakeGilt(sow, found.new_gilt, kind != Kind::kDyrId && from_reader);
    if (!taken.ok() || !*taken) return taken;
  } else {
    // An empty new value clears the link without a prompt. Cancelling the prompt for an unknown
    // value returns false before the sow is changed.
    const bool empty = kind == Kind::kTag ? new_tag == 0 : new_text.empty();
    if (!empty) {
      std::string text;
      if (kind == Kind::kDyrId) {
        text = new_text.size() > kRunningNumberLength
                   ? FormatText(MakeTextFormat(TableText(3, rows::kDyrIdUnknown)), new_text)
                   : FormatNumber(TableText(3, rows::kLbnrUnknown),
                                  std::strtol(std::string(new_text).c_str(), nullptr, 10));
      } else {
        text = FormatText(TableText(3, rows::kTransponderUnknown),
                          kind == Kind::kTag ? FormatAnimalId(new_tag) : std::string(new_text));
      }
      if (Ask(text, PromptButtons::kOkCancel, from_reader) != kIdOk) return false;
    }
    // The DyrId is set only here, because TakeGilt already copies the gilt's own DyrId.
    if (kind == Kind::kDyrId) sow.set_dyr_id(new_text);
  }
  // The typed tag is set in both paths, so it overrides the tag TakeGilt copied when the sow had
  // none.
  if (kind == Kind::kTag) sow.set_transponder(new_tag);
  if (kind == Kind::kTextTag) sow.set_text_transponder(new_text);

  if (found.old_gilt >= 0 && found.old_gilt != found.new_gilt) {
    if (Status released = MarkStatus(found.old_gilt, kGiltActive); !released.ok()) {
      // Undo the take-over, so the sow and the gilts stay as they were.
      if (taken_before) (void)gilts_.Write(found.new_gilt, *taken_before);
      sow = before;
      return released;
    }
  }
  return true;
}

// Read-modify-write of one gilt, which also sets kGiltStatusChanged so the new status is flagged.
Status GiltTakeOver::MarkStatus(int index, int8_t status) {
  Result<GiltRecord> read = gilts_.Read(index);
  if (!read.ok()) return read.status();
  GiltRecord g = *read;
  g.add_flags(kGiltStatusChanged);
  g.set_status(status);
  return gilts_.Write(index, g);
}

Status GiltTakeOver::Restore(const SowRecord& stored, const SowRecord& dropped, bool text_tags) {
  // Each lookup finds the copy's gilt as the old one and the stored
  // record's as the new one.
  Result<Found> by_id = Find(Kind::kDyrId, dropped.dyr_id(), stored.dyr_id(), 0, 0);
  if (!by_id.ok()) return by_id.status();
  Result<Found> by_tag = text_tags ? Find(Kind::kTextTag, dropped.text_transponder(), stored.text_transponder(), 0, 0)
                                   : Find(Kind::kTag, {}, {}, dropped.transponder(), stored.transponder());
  if (!by_tag.ok()) return by_tag.status();
  std::vector<int> dropped_gilts;
  std::vector<int> held;
  // Gilts found by the dropped copy's values are candidates to free; gilts found by the stored
  // record's values are kept.
  for (const Found& f : {*by_id, *by_tag}) {
    if (f.old_gilt >= 0) dropped_gilts.push_back(f.old_gilt);
    if (f.new_gilt >= 0) held.push_back(f.new_gilt);
  }
  for (int gilt : dropped_gilts) {
    // A gilt that the stored record still carries is not freed, even when the dropped copy also
    // carries it.
    if (std::find(held.begin(), held.end(), gilt) != held.end()) continue;
    if (Status s = MarkStatus(gilt, kGiltActive); !s.ok()) return s;
  }
  // Her gilts were reserved when she took them; one found free again was
  // released by the copy (also when the copy still points to it through
  // another value).
  for (int gilt : held) {
    Result<GiltRecord> g = gilts_.Read(gilt);
    if (!g.ok()) return g.status();
    if (g->status() != kGiltActive) continue;
    if (Status s = MarkStatus(gilt, kGiltTransferred); !s.ok()) return s;
  }
  return Status::Ok();
}

// Refusal checks run in order: wrong sex, then not active, then an order the user declines. Each
// one prompts and returns false without writing anything.
Result<bool> GiltTakeOver::TakeGilt(SowRecord& sow, int index, bool from_reader) {
  Result<GiltRecord> read = gilts_.Read(index);
  if (!read.ok()) return read.status();
  GiltRecord g = *read;
  if (g.sex() != 0) {
    Ask(TableText(3, rows::kNotFemale), PromptButtons::kOk, from_reader);
    return false;
  }
  if (g.status() != kGiltActive) {
    Ask(TableText(3, rows::kNotActive), PromptButtons::kOk, from_reader);
    return false;
  }
  const bool ordered = g.order() >= 0;
  if (ordered &&
      Ask(FormatText(MakeTextFormat(TableText(3, rows::kOrdered)), g.dyr_id()), PromptButtons::kOkCancel,
          from_reader) != kIdOk) {
    return false;
  }
  // Taking an ordered gilt cancels its order and flags that change, along with the status change
  // below.
  if (ordered) {
    g.add_flags(kGiltOrderChanged);
    g.set_order(kGiltNoOrder);
  }
  g.add_flags(kGiltStatusChanged);
  g.set_status(kGiltTransferred);
  // The gilt is written before the sow is changed, so a failed write leaves the sow as it was.
  if (Status s = gilts_.Write(index, g); !s.ok()) return s;

  // The gilt's tags are copied only into tags the sow does not already have; the other master data
  // is always overwritten.
  if (sow.transponder() == 0) sow.set_transponder(g.transponder());
  if (sow.text_transponder().empty()) sow.set_text_transponder(g.text_transponder());
  sow.set_dyr_id(g.dyr_id());
  sow.set_birth_day(g.birth_day());
  sow.set_breed(g.breed());
  sow.set_index(g.index());
  sow.set_ear_tag(g.ear_tag());
  if (settings_.SetFarmOnSowEntry == 1) sow.set_farm(FarmOfDyrId(g.dyr_id()));
  return true;
}

}  // namespace veltrano::trugo
