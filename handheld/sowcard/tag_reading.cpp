/*
 * Turns what the unknown-transponder dialog and a reader deliver into table indices and tags. It
 * also writes a tag into a sow's record and builds the four display lines for a found sow.
 */
#include "handheld/sowcard/tag_reading.h"

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

// The created base is tested first because every created result also lies above the given base.
// For example, 1000005 → 5, 7 → 5, and 1 → -1.
int DecodeNoTransponderResult(int result) {
  if (result >= kNoTransponderCreatedBase) return result - kNoTransponderCreatedBase;
  if (result >= kNoTransponderGivenBase) return result - kNoTransponderGivenBase;
  return -1;
}

ReadTag MakeReadTag(bool text_tag, int32_t number, std::string_view text) {
  ReadTag tag;
  tag.text_tag = text_tag;
  if (text_tag) {
    // A text tag is cut to the text transponder's field size.
    tag.text = std::string(text.substr(0, static_cast<size_t>(sow_layout::kTextTransponderSize)));
  } else {
    tag.number = number;
    // A number tag keeps its number and also gets its display text, cut to the same size.
    tag.text = FormatAnimalId(number).substr(0, static_cast<size_t>(sow_layout::kTextTransponderSize));
  }
  return tag;
}

// Edits a copy of the sow's record. The copy replaces the table entry only after the write
// succeeds, so a failed write leaves the table as it was.
Status GiveTagToSow(DataFileSet& set, int index, const ReadTag& tag) {
  if (index < 0 || index >= set.sow_table().size()) return Status::InvalidArgument("no sow at that index");
  SowRecord sow = set.sow_table().at(index);
  if (tag.text_tag) {
    sow.set_text_transponder(tag.text);
  } else {
    sow.set_transponder(tag.number);
  }
  // The OR promotes to int, so the result is cast back to the 16-bit flags field.
  sow.set_kind_flags(static_cast<int16_t>(sow.kind_flags() | kSowMasterDataChanged));
  if (Status s = set.WriteSow(sow); !s.ok()) return s;
  set.sow_table().at(index) = sow;
  return Status::Ok();
}

std::array<ReaderLine, 4> ReaderSummary(const SowRecord& sow, int status, int status_day,
                                        const EventRecord* last_main, int herd_day_base) {
  std::array<ReaderLine, 4> lines;
  auto text = [](int table, int row) { return std::string(TableText(table, row)); };
  const std::string day(FormatDayNumber(status_day, herd_day_base).view());
  const std::string piglets = std::to_string(sow.piglets_with_sow());
  lines[0] = {text(6, 42), std::string(sow.number())};
  const EventRecord none;
  // Without a last main row, a default record stands in, so the event reads below still have a
  // record to read.
  const EventRecord& r = last_main != nullptr ? *last_main : none;
  switch (status) {
    case kStatusEntered:
      lines[1] = {text(4, 1), ""};
      lines[2] = {day, ""};
      break;
    case kStatusMated:
      lines[1] = {text(7, 1), day};
      lines[2] = {text(7, 2), r.boar(1)};
      lines[3] = {text(6, 44), r.has_flag(kEventKindFlag) ? text(2, 43) : text(2, 42)};
      break;
    case kStatusFarrowed:
      // The status is farrowed but the last main row is a weaning. The weaning day and weaned
      // count are shown in place of the farrowing and live-born.
      if (r.LoadedKind() == kEventWeaning) {
        lines[1] = {text(7, 18), day};
        lines[2] = {text(7, 13), std::to_string(r.weaned())};
      } else {
        lines[1] = {text(7, 7), day};
        lines[2] = {text(6, 21), std::to_string(r.born_alive())};
      }
      lines[3] = {text(6, 25), piglets};
      break;
    case kStatusWeaned:
      lines[1] = {text(7, 13), day};
      lines[2] = {text(6, 25), std::to_string(r.weaned())};
      lines[3] = {text(6, 26), std::to_string(r.weight())};
      break;
    case kStatusRemoved:
      lines[1] = {text(4, 5), ""};
      lines[2] = {day, ""};
      break;
    default:
      break;
  }
  return lines;
}

}  // namespace veltrano::trugo
