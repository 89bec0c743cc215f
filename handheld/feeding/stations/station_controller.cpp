/*
 * Gives the register layout of each controller generation and loads the controller's display
 * texts. StationLayoutFor fills one set of registers and strides for type 4000 and the other set
 * for every other type. StationTextCache::Load reads the language byte and derives that language's
 * table base. It reads labels, fault texts and the requested status texts into locals and commits
 * them only when every read succeeds. Lookups outside the tables give an empty text or
 * kUnknownText. ProcessStationTextCache returns one cache shared by the whole process.
 */
#include "handheld/feeding/stations/station_controller.h"

#include <algorithm>
#include <span>

#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

// Label j is text row kLabelRows[j] of the controller's list.
constexpr std::array<int, StationTextCache::kLabels> kLabelRows = {220, 221, 167, 60, 191, 112, 113, 27, 196, 243, 59};
// Fault and status texts start at these byte offsets within a language's table and follow each
// other every kTextSize bytes.
constexpr int kFaultTextsStart = 1534;
constexpr int kStatusTextsStart = 3276;
// Texts trimmed of blanks after loading.
constexpr int kTrimmedTexts = 11;

// A text is kTextSize raw bytes. The extra zeroed char keeps the copied text terminated for the
// std::string constructor.
Result<std::string> ReadText(const ControllerNode& node, uint16_t reg, int64_t offset) {
  std::array<uint8_t, StationTextCache::kTextSize> raw{};
  Status read = node.Read(reg, offset, raw);
  if (!read.ok()) return read;
  std::array<char, StationTextCache::kTextSize + 1> text{};
  CopyOemText(text, raw);
  return std::string(text.data());
}

}  // namespace

StationControllerLayout StationLayoutFor(int16_t type) {
  StationControllerLayout l;
  l.type = type;
  // Only type 4000 takes this set. Every other type, 410 included, takes the second set, and
  // fields not set keep the struct's defaults.
  if (type == kStationType4000) {
    l.text_register = 266;
    l.language_stride = 6500;
    l.language_register = 133;
    l.presence_register = 104;
    l.max_stations = 24;
    l.record_register = 123;
    l.clock_register = 267;
    l.reset_register = 214;
    l.sow_number_register = 93;
    l.sow_number_stride = 18;
    l.transponder_register = 93;
    l.transponder_stride = 18;
    l.transponder_extra = 8;
    l.ration_register = 94;
    l.ration_stride = 14;
    l.ration_extra = 6;
    l.eaten_register = 95;
    l.eaten_stride = 16;
    l.eaten_extra = 8;
    l.alarm_count_register = 108;
    l.alarm_entries_register = 107;
    l.max_alarms = 99;
  } else {
    l.text_register = 552;
    l.language_stride = 6630;
    l.language_register = 421;
    l.presence_register = 392;
    l.max_stations = 40;
    l.record_register = 410;
    l.clock_register = 553;
    l.reset_register = 512;
    l.sow_number_register = 359;
    l.sow_number_stride = 4;
    l.transponder_register = 361;
    l.transponder_stride = 4;
    l.ration_register = 368;
    l.ration_stride = 8;
    l.eaten_register = 370;
    l.eaten_stride = 8;
    l.alarm_count_register = 396;
    l.alarm_entries_register = 395;
    l.max_alarms = 250;
  }
  return l;
}

// The type is an int16 at offset 0 of kControllerTypeRegister.
Result<int16_t> ReadControllerType(const ControllerNode& node) { return node.ReadInt16(kControllerTypeRegister, 0); }

Status StationTextCache::Load(const ControllerNode& node, const StationControllerLayout& layout, int status_count) {
  // Once loaded, the cache is kept whatever node, layout or status count is passed later.
  if (loaded_) return Status::Ok();
  const Result<uint8_t> language = node.ReadByte(layout.language_register, 0);
  if (!language.ok()) return language.status();
  // Each language has its own table: language 2 on a 4000 starts at 2 * 6500 = 13000.
  const int64_t base = int64_t{*language} * layout.language_stride;
  std::array<std::string, kLabels> labels;
  std::array<std::string, kFaults> faults;
  std::array<std::string, kStatuses> statuses;
  // A language byte whose texts lie beyond the register's reach is not
  // followed: the screens then show empty texts rather than another table's.
  if (!RegisterSpanFits(base, kStatusTextsStart + kStatuses * kTextSize)) {
    // After Clear the cache is marked loaded, so later openings do not try again and show empty
    // texts.
    Clear();
    loaded_ = true;
    return Status::Ok();
  }
  // Label rows count from 1, so row 220 starts at base + 219 * kTextSize.
  for (int j = 0; j < kLabels; ++j) {
    Result<std::string> text = ReadText(node, layout.text_register, base + int64_t{kLabelRows[j] - 1} * kTextSize);
    if (!text.ok()) return text.status();
    labels[j] = std::move(*text);
  }
  for (int i = 0; i < kFaults; ++i) {
    Result<std::string> text = ReadText(node, layout.text_register, base + kFaultTextsStart + int64_t{i} * kTextSize);
    if (!text.ok()) return text.status();
    faults[i] = std::move(*text);
  }
  // The count is clamped to 0..kStatuses; status slots beyond it stay empty, so with 19 requested,
  // status 20 is "".
  const int statuses_read = std::clamp(status_count, 0, kStatuses);
  for (int i = 0; i < statuses_read; ++i) {
    Result<std::string> text = ReadText(node, layout.text_register, base + kStatusTextsStart + int64_t{i} * kTextSize);
    if (!text.ok()) return text.status();
    statuses[i] = std::move(*text);
  }
  // Only the first eleven labels and fault texts lose their blanks; fault text 14, for instance,
  // keeps them.
  for (int k = 0; k < kTrimmedTexts; ++k) {
    TrimSpaces(labels[k]);
    TrimSpaces(faults[k]);
  }
  // A read that fails returns before this point, leaving the old texts and loaded_ unchanged.
  labels_ = std::move(labels);
  faults_ = std::move(faults);
  statuses_ = std::move(statuses);
  loaded_ = true;
  return Status::Ok();
}

const std::string& StationTextCache::Label(int j) const {
  // The static empty string lets an out-of-range index still return a valid reference.
  static const std::string empty;
  return j >= 0 && j < kLabels ? labels_[j] : empty;
}

std::string StationTextCache::Fault(int i) const { return i >= 0 && i < kFaults ? faults_[i] : kUnknownText; }

std::string StationTextCache::StationStatus(bool fault, int k) const {
  // Fault texts are shifted by 10: fault status 4 shows Fault(14), and status 40 reaches past the
  // table and gives kUnknownText.
  if (fault) return Fault(10 + k);
  // Status 0 shows nothing, and status k uses statuses_[k - 1].
  if (k == 0) return std::string();
  return k >= 1 && k <= kStatuses ? statuses_[k - 1] : kUnknownText;
}

void StationTextCache::Clear() {
  labels_ = {};
  faults_ = {};
  statuses_ = {};
  loaded_ = false;
}

// A function-local static gives a single cache for the process, so every screen that uses it loads
// the texts once.
StationTextCache& ProcessStationTextCache() {
  static StationTextCache cache;
  return cache;
}

}  // namespace veltrano::trugo
