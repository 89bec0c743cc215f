// The work rules of the sow work lists: a 32-byte record, five lists of 20
// in the settings file (counts at 52, rules at 62), one list per sow status.
// List 0 travels with the file but is never shown or evaluated.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/fixed_record.h"
#include "handheld/datastore/handheld_settings.h"

namespace veltrano::trugo {

inline constexpr int kWorkListRuleSize = 32;
inline constexpr int kWorkRuleLists = 5;          // lists 0..4, by sow status
inline constexpr int kMaxRulesPerList = 20;
inline constexpr int kWorkRuleListBytes = kWorkListRuleSize * kMaxRulesPerList;  // 640
inline constexpr int kWorkNameLength = 20;

namespace work_rule_layout {
inline constexpr int kWorkName = 0, kWorkNameSize = 21;
inline constexpr int kLitterFilter = 21;  // int8
inline constexpr int kWorkAction = 22;    // int8
inline constexpr int kModes = 23;         // RepeatMode in bits 0-3, ReaderMode in bits 4-7
inline constexpr int kDaysFrom = 24;      // uint16
inline constexpr int kDaysTo = 26;        // uint16
inline constexpr int kWeekdays = 28;      // bit 0 Monday .. bit 6 Sunday
inline constexpr int kAtWeekday = 29;     // 0 always, 1..7 Monday..Sunday
inline constexpr int kNextDay = 30;       // int16 DayNumber, 0 = none
}  // namespace work_rule_layout

enum LitterFilterValue : int8_t {
  kLitterNone = 0,  // the rule is inactive
  kLitterAll = 1,
  kLitterFirst = 2,
  kLitterOdd = 3,
  kLitterEven = 4,
};

// WorkAction: 0 nothing, 1 sign off, 2 open the card to edit, 3..8 open the
// card to create an event of kind WorkAction - 1.
enum WorkActionValue : int8_t {
  kActionNone = 0,
  kActionSignOff = 1,
  kActionEdit = 2,
  kActionMating = 3,
  kActionFarrowing = 4,
  kActionWeaning = 5,
  kActionRemoval = 6,
  kActionSupplementary = 7,
  kActionMedicine = 8,
};

enum RepeatModeValue : uint8_t {
  kRepeatNotTracked = 0,
  kRepeatOncePerCycle = 1,
  kRepeatDaily = 2,
};

enum ReaderModeValue : uint8_t {
  kReaderModeNone = 0,
  kReaderModeMultiReader = 1,
};

class WorkListRule : public FixedRecord<kWorkListRuleSize> {
 public:
  WorkListRule() = default;
  explicit WorkListRule(const Bytes& bytes) : FixedRecord(bytes) {}
  // REQUIRES: bytes.size() >= kWorkListRuleSize.
  static WorkListRule FromBytes(std::span<const uint8_t> bytes) { return WorkListRule(bytes); }

  // At most 20 characters, also when a damaged field has no terminator.
  std::string WorkName() const { return TextAt(work_rule_layout::kWorkName, kWorkNameLength); }
  // At most 20 characters and the terminator.
  void SetWorkName(std::string_view name) {
    SetTextAt(work_rule_layout::kWorkName, work_rule_layout::kWorkNameSize, name);
  }
  int8_t LitterFilter() const { return static_cast<int8_t>(bytes_[work_rule_layout::kLitterFilter]); }
  void SetLitterFilter(int8_t v) { bytes_[work_rule_layout::kLitterFilter] = static_cast<uint8_t>(v); }
  int8_t WorkAction() const { return static_cast<int8_t>(bytes_[work_rule_layout::kWorkAction]); }
  void SetWorkAction(int8_t v) { bytes_[work_rule_layout::kWorkAction] = static_cast<uint8_t>(v); }
  uint8_t RepeatMode() const { return bytes_[work_rule_layout::kModes] & 0x0F; }
  uint8_t ReaderMode() const { return static_cast<uint8_t>(bytes_[work_rule_layout::kModes] >> 4); }
  void SetModes(uint8_t repeat_mode, uint8_t reader_mode) {
    bytes_[work_rule_layout::kModes] = static_cast<uint8_t>((repeat_mode & 0x0F) | ((reader_mode & 0x0F) << 4));
  }
  uint16_t DaysFrom() const { return static_cast<uint16_t>(Int16At(work_rule_layout::kDaysFrom)); }
  void SetDaysFrom(uint16_t v) { SetInt16At(work_rule_layout::kDaysFrom, static_cast<int16_t>(v)); }
  uint16_t DaysTo() const { return static_cast<uint16_t>(Int16At(work_rule_layout::kDaysTo)); }
  void SetDaysTo(uint16_t v) { SetInt16At(work_rule_layout::kDaysTo, static_cast<int16_t>(v)); }
  uint8_t Weekdays() const { return bytes_[work_rule_layout::kWeekdays]; }
  void SetWeekdays(uint8_t v) { bytes_[work_rule_layout::kWeekdays] = v; }
  uint8_t AtWeekday() const { return bytes_[work_rule_layout::kAtWeekday]; }
  void SetAtWeekday(uint8_t v) { bytes_[work_rule_layout::kAtWeekday] = v; }
  int16_t NextDay() const { return Int16At(work_rule_layout::kNextDay); }
  void SetNextDay(int16_t v) { SetInt16At(work_rule_layout::kNextDay, v); }

  bool operator==(const WorkListRule& other) const { return bytes_ == other.bytes_; }

 private:
  explicit WorkListRule(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
};

// The five lists as the program keeps them in memory for the whole run.
class WorkListRuleSet {
 public:
  using Counts = std::array<int16_t, settings_layout::kWorkListRuleCountCount>;
  using RuleBytes = std::array<uint8_t, settings_layout::kWorkListRulesSize>;

  WorkListRuleSet() = default;
  // A count outside 0..20 in the file is taken as 0 below and 20 above, so a
  // damaged count never reaches rules beyond the list's 20 slots.
  static WorkListRuleSet FromSettings(const HandheldSettings& settings);
  static WorkListRuleSet FromBytes(const Counts& counts, const RuleBytes& rules);

  // The counts and rule bytes as the settings file holds them.
  Counts EncodedCounts() const { return counts_; }
  RuleBytes EncodedRules() const;

  // REQUIRES: 0 <= list < 5.
  int count(int list) const { return counts_[static_cast<size_t>(list)]; }
  // REQUIRES: 0 <= list < 5, 0 <= index < 20.
  const WorkListRule& rule(int list, int index) const { return rules_[Slot(list, index)]; }
  WorkListRule& rule(int list, int index) { return rules_[Slot(list, index)]; }
  // The rule of a list's valid range, or none.
  const WorkListRule* Find(int list, int index) const;

  // Makes the free slot after the last rule a rule; false when the list is full.
  bool AddRule(int list);

  bool operator==(const WorkListRuleSet&) const = default;

 private:
  static size_t Slot(int list, int index) { return static_cast<size_t>(list * kMaxRulesPerList + index); }

  Counts counts_{};
  std::array<WorkListRule, kWorkRuleLists * kMaxRulesPerList> rules_{};
};

// The rules in memory for the whole run (UI thread only): read from the
// settings when first asked for, and read again only when the settings'
// rule bytes changed since (a new settings file came from the desktop), so
// an edit the editor did not save stays in memory until then.
WorkListRuleSet& RunWorkListRules(const HandheldSettings& settings);

// The byte offset of rule `index` of list `list` in the settings file.
constexpr int WorkListRuleOffset(int list, int index) {
  return settings_layout::kWorkListRules + list * kWorkRuleListBytes + index * kWorkListRuleSize;
}

}  // namespace veltrano::trugo
