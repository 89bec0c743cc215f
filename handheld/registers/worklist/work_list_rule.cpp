/*
 * Turns the settings' rule counts and flat rule bytes into a WorkListRuleSet, encodes it back, and
 * keeps one rule set for the whole run. FromBytes clamps each count and cuts every 32-byte slot
 * out of the byte array, and EncodedRules lays the slots back at the same offsets.
 * RunWorkListRules compares its saved copies with the settings on each call and rebuilds only on a
 * difference.
 */
#include "handheld/registers/worklist/work_list_rule.h"

#include <algorithm>

namespace veltrano::trugo {

WorkListRuleSet WorkListRuleSet::FromSettings(const HandheldSettings& settings) {
  return FromBytes(settings.WorkListRuleCounts, settings.WorkListRules);
}

WorkListRuleSet WorkListRuleSet::FromBytes(const Counts& counts, const RuleBytes& rules) {
  WorkListRuleSet set;
  for (size_t l = 0; l < counts.size(); ++l) {
    // Only the counts are clamped; the loop below reads every slot whatever its list's count, so
    // slots past a count keep their bytes.
    set.counts_[l] = std::clamp<int16_t>(counts[l], 0, kMaxRulesPerList);
  }
  for (size_t i = 0; i < set.rules_.size(); ++i) {
    // Slot i starts at byte i * 32; for example, list 2 rule 3 is slot 43 at byte 1376. FromBytes
    // reads the first 32 bytes of the rest of the array.
    set.rules_[i] = WorkListRule::FromBytes(std::span<const uint8_t>(rules).subspan(i * kWorkListRuleSize));
  }
  return set;
}

WorkListRuleSet::RuleBytes WorkListRuleSet::EncodedRules() const {
  RuleBytes bytes{};
  for (size_t i = 0; i < rules_.size(); ++i) {
    // The slots are written at the offsets FromBytes reads them from, so decoding the result gives
    // the same rules back.
    std::copy(rules_[i].bytes().begin(), rules_[i].bytes().end(), bytes.begin() + i * kWorkListRuleSize);
  }
  return bytes;
}

const WorkListRule* WorkListRuleSet::Find(int list, int index) const {
  // The index is checked against the list's count rather than its 20 slots, so the free slot after
  // the last rule yields nullptr.
  if (list < 0 || list >= kWorkRuleLists || index < 0 || index >= count(list)) return nullptr;
  return &rule(list, index);
}

bool WorkListRuleSet::AddRule(int list) {
  // The list is not range-checked here, so callers must pass 0..4.
  int16_t& n = counts_[static_cast<size_t>(list)];
  // Only the count grows, so the new rule is whatever bytes its slot already holds.
  if (n >= kMaxRulesPerList) return false;
  ++n;
  return true;
}

WorkListRuleSet& RunWorkListRules(const HandheldSettings& settings) {
  static WorkListRuleSet rules;
  static WorkListRuleSet::Counts seen_counts{};
  static WorkListRuleSet::RuleBytes seen_rules{};
  static bool loaded = false;
  // Any changed count or rule byte reloads the whole set, which drops edits made to the previous
  // set that were never saved.
  if (!loaded || seen_counts != settings.WorkListRuleCounts || seen_rules != settings.WorkListRules) {
    rules = WorkListRuleSet::FromSettings(settings);
    seen_counts = settings.WorkListRuleCounts;
    seen_rules = settings.WorkListRules;
    loaded = true;
  }
  return rules;
}

}  // namespace veltrano::trugo
