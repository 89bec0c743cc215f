/*
 * Makes one sow's event records from a seed and her file number, and derives her record's status
 * fields from such events. HistoryMaker first picks where she stands in her cycle today. It then
 * walks backwards through the cycle's gaps to make her main events, fills the remaining count with
 * registrations dated inside those gaps, and sorts everything by day. One random engine and the
 * last born-alive count are shared by all steps, so the order of calls fixes every value, and a
 * weaning's count follows the farrowing made before it. DeriveStatus replays the main events in
 * order, ignoring registrations.
 */
#include "testing/sampleherd/sow_history.h"

#include <algorithm>
#include <random>
#include <string>

namespace veltrano::sampleherd {
namespace {

using trugo::EventRecord;

// The longest history kept in main events; further events are registrations
// between them.
constexpr int kMaxMainEvents = 40;

struct Main {
  int kind = 0;
  int day = 0;
};

class HistoryMaker {
 public:
  // Mixes the seed with the file number, so each sow gets her own stream while the same seed
  // repeats the whole herd; the unsigned arithmetic wraps modulo 2^32.
  HistoryMaker(uint32_t seed, int16_t file_number, int16_t today)
      : rng_(seed * 2654435761u + static_cast<uint32_t>(file_number) * 40503u + 17u), animal_(file_number), today_(today) {}

  SowHistory Make(int count) {
    SowHistory h;
    h.first_day = h.last_day = today_;
    // With no events, first and last day both stay at today.
    if (count <= 0) return h;
    // E.g. count 10 gives 6 main events and 4 registrations, count 1 gives 1 main event, and count
    // 100 is capped at 40.
    const int mains = std::min({count, kMaxMainEvents, std::max(1, count * 3 / 5)});
    const std::vector<Main> cycle = MainEvents(mains);
    std::vector<EventRecord> events;
    for (size_t i = 0; i < cycle.size(); ++i) {
      // A mating is flagged pregnant when a farrowing follows it; the last main event gets the
      // flag with chance 4 in 5. MainEvent uses the flag only for matings.
      const bool followed_by_farrowing = i + 1 < cycle.size() && cycle[i + 1].kind == trugo::kEventFarrowing;
      events.push_back(MainEvent(cycle[i], followed_by_farrowing || (i + 1 == cycle.size() && Uniform(0, 4) != 0)));
    }
    // Registrations in the gaps: after main event i, before main event i + 1
    // (the last gap runs to today).
    const int kept = static_cast<int>(cycle.size());  // fewer when her cycles reach day 1
    for (int k = kept; k < count; ++k) {
      // kept is at least 1, because MainEvents always returns her current event. A registration
      // falls between its main event's day and the day before the next one, or today for the last
      // gap; std::max keeps the range from being empty.
      const size_t gap = static_cast<size_t>(Uniform(0, kept - 1));
      const int from = cycle[gap].day;
      const int to = gap + 1 < cycle.size() ? cycle[gap + 1].day - 1 : today_;
      events.push_back(Registration(static_cast<int16_t>(Uniform(from, std::max(from, to))), cycle[gap].kind));
    }
    // Same-day records keep their generation order, except that a main event goes before
    // registrations; e.g. a weaning and a medicine on day 500 stay in that order.
    std::stable_sort(events.begin(), events.end(), [](const EventRecord& a, const EventRecord& b) {
      if (a.day() != b.day()) return a.day() < b.day();
      return IsMain(a) && !IsMain(b);
    });
    h.events = std::move(events);
    h.first_day = h.events.front().day();
    h.last_day = h.events.back().day();
    return h;
  }

 private:
  // Both bounds are inclusive. Every call advances rng_, so adding or reordering a call changes
  // all later values for the same seed.
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  static bool IsMain(const EventRecord& e) {
    // The low four bits hold the kind; the flag bits sit above them.
    const int kind = e.kind_flags() % 16;
    return kind >= trugo::kEventMating && kind <= trugo::kEventRemoval;
  }

  // The last `n` main events of her cycles, oldest first: she stands
  // somewhere in her cycle today.
  std::vector<Main> MainEvents(int n) {
    std::vector<Main> out;
    // Phase 0 to 11 means she was weaned that many days ago, 12 to 129 means mated 0 to 117 days
    // ago, and 130 to 159 means farrowed 0 to 29 days ago; e.g. phase 50 gives a mating on today −
    // 38.
    const int phase = Uniform(0, 159);
    Main m;
    if (phase < 12) {
      m = {trugo::kEventWeaning, today_ - phase};
    } else if (phase < 130) {
      m = {trugo::kEventMating, today_ - (phase - 12)};
    } else {
      m = {trugo::kEventFarrowing, today_ - (phase - 130)};
    }
    out.push_back(m);
    // A weaning is preceded by a farrowing 21 to 32 days earlier, a farrowing by a mating 113 to
    // 117 days earlier, and a mating by a weaning 4 to 9 days earlier. The walk stops rather than
    // date an event before day 1.
    while (static_cast<int>(out.size()) < n) {
      Main before;
      switch (m.kind) {
        case trugo::kEventWeaning: before = {trugo::kEventFarrowing, m.day - Uniform(21, 32)}; break;
        case trugo::kEventFarrowing: before = {trugo::kEventMating, m.day - Uniform(113, 117)}; break;
        default: before = {trugo::kEventWeaning, m.day - Uniform(4, 9)}; break;
      }
      if (before.day < 1) break;
      out.push_back(before);
      m = before;
    }
    std::reverse(out.begin(), out.end());
    return out;
  }

  // Each record gets her animal number, its kind, its day and a random pen from 1 to 40 as text.
  EventRecord Base(int kind, int day) {
    EventRecord e;
    e.set_animal(animal_);
    e.set_kind_flags(static_cast<int8_t>(kind));
    e.set_day(static_cast<int16_t>(day));
    e.set_pen(std::to_string(Uniform(1, 40)));
    return e;
  }

  EventRecord MainEvent(const Main& m, bool pregnant) {
    EventRecord e = Base(m.kind, m.day);
    switch (m.kind) {
      case trugo::kEventMating:
        e.set_boar(1, "B" + std::to_string(Uniform(1, 99)));
        if (pregnant) e.add_flags(trugo::kEventKindFlag);
        break;
      case trugo::kEventFarrowing:
        // The count is kept for the next weaning, which is made after this farrowing because
        // events are made oldest first; a weaning with no farrowing before it uses the starting
        // value 12.
        born_alive_ = static_cast<int16_t>(Uniform(8, 18));
        e.set_born_alive(born_alive_);
        // About half the litter female, at least one: the gilt numbering's
        // female maximum.
        e.set_females_or_weak(static_cast<int16_t>(Uniform(std::max(1, born_alive_ / 2 - 2), born_alive_ / 2 + 1)));
        e.set_stillborn(static_cast<int16_t>(Uniform(0, 3)));
        break;
      case trugo::kEventWeaning: {
        // Weans 0 to 3 fewer than were born alive, but at least one; the weight is 6 to 8 per
        // weaned piglet, e.g. 10 weaned gives 60 to 80.
        const int16_t weaned = static_cast<int16_t>(std::max(1, born_alive_ - Uniform(0, 3)));
        e.set_weaned(weaned);
        e.set_weight(static_cast<int16_t>(weaned * Uniform(6, 8)));
        e.set_to_pen(std::to_string(Uniform(1, 40)));
        break;
      }
      default:
        break;
    }
    return e;
  }

  // A registration in the gap after a main event of kind `after`: now and
  // then the work item of the first rule of her status's list (after a
  // mating the mated sows', after a farrowing the farrowed sows'), else a
  // supplementary or medicine registration.
  EventRecord Registration(int16_t day, int after) {
    // Only gaps after a mating or a farrowing have a rule list; other gaps never get work items.
    const int rule_list = after == trugo::kEventMating      ? trugo::kStatusMated
                          : after == trugo::kEventFarrowing ? trugo::kStatusFarrowed
                                                            : 0;
    // A work item comes with chance 1 in 4; otherwise a supplementary registration comes with
    // chance 1 in 3, and a medicine registration with journal 1001 to 1005 in the rest.
    if (rule_list != 0 && Uniform(0, 3) == 0) {
      EventRecord e = Base(trugo::kEventWorkItem, day);
      e.set_extra(1);
      e.set_rule_list(static_cast<int8_t>(rule_list));
      e.set_rule(1);
      e.set_work_person("HB");
      return e;
    }
    if (Uniform(0, 2) == 0) {
      EventRecord e = Base(trugo::kEventSupplementary, day);
      e.set_code(Uniform(0, 1) != 0 ? "11" : "12");
      e.set_count(1);
      return e;
    }
    EventRecord e = Base(trugo::kEventMedicine, day);
    e.set_journal_number(1001 + Uniform(0, 4));
    e.set_amount(static_cast<int16_t>(Uniform(5, 50)));
    e.set_medicine_person("HB");
    return e;
  }

  std::mt19937 rng_;
  int16_t animal_;
  int16_t today_;
  int16_t born_alive_ = 12;
};

}  // namespace

// A fresh HistoryMaker per call makes the result depend only on the arguments.
SowHistory MakeSowHistory(uint32_t seed, int16_t file_number, int count, int16_t today) {
  return HistoryMaker(seed, file_number, today).Make(count);
}

// Registration kinds reach `continue` and change nothing. A mating raises the parity, which starts
// at litter + 1, only when the status before it is above mated, so a re-mating adds nothing. The
// piglet count from the last farrowing is kept only while she stays farrowed.
void DeriveStatus(const std::vector<trugo::EventRecord>& events, trugo::SowRecord& sow) {
  int16_t status = trugo::kStatusEntered;
  int16_t status_day = sow.entry_day();
  int parity = sow.litter() + 1;
  int piglets = 0;
  for (const EventRecord& e : events) {
    const int kind = e.kind_flags() % 16;
    switch (kind) {
      case trugo::kEventMating:
        if (status > trugo::kStatusMated) ++parity;
        break;
      case trugo::kEventFarrowing: piglets = e.born_alive() + e.fostered(); break;
      case trugo::kEventWeaning:
      case trugo::kEventRemoval: break;
      default: continue;  // not a main event
    }
    status = static_cast<int16_t>(kind);
    status_day = e.day();
  }
  sow.set_status(status);
  sow.set_status_day(status_day);
  // Clamped to int8_t's range before it is narrowed.
  sow.set_parity(static_cast<int8_t>(std::clamp(parity, -128, 127)));
  sow.set_piglets_with_sow(static_cast<int8_t>(status == trugo::kStatusFarrowed ? std::clamp(piglets, 0, 127) : 0));
}

}  // namespace veltrano::sampleherd
