// The sow card's rules apart from any window: which sow is shown, her event
// lists, her derived status and cycle grid, and every write the card makes
// to the sow and event files. SowCardDialog wires these to its controls;
// tests drive them directly.
//
// Every write goes through at once. A write that fails is returned as a
// failed Status and leaves the shown state as it was before the change, so
// nothing unsaved is ever shown as saved.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_file.h"
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/event_row_lists.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class SowCardModel {
 public:
  // Called after a new main event was written (kind 2..5): the feeding
  // stations follow the sow's new state. Set by the card; may be empty.
  using FeedingFollower = std::function<void(int kind, int16_t day, int piglets)>;

  explicit SowCardModel(DataFileSet& set);

  DataFileSet& set() { return set_; }
  const DataFileSet& set() const { return set_; }
  const HandheldSettings& settings() const { return set_.settings(); }

  // --- The shown sow ----------------------------------------------------
  // A SowTable index; negative (or beyond the table) = no sow.
  int sow_index() const { return sow_index_; }
  void set_sow_index(int index) { sow_index_ = index; }
  bool has_sow() const { return sow_index_ >= 0 && sow_index_ < set_.sow_table().size(); }
  // REQUIRES: has_sow().
  const SowRecord& sow() const { return set_.sow_table().at(sow_index_); }

  const SowEventLists& lists() const { return lists_; }
  SowEventLists& lists() { return lists_; }
  int16_t status() const { return state_.status; }
  int16_t status_day() const { return state_.status_day; }
  const CycleState& cycle() const { return state_; }
  int64_t last_position() const { return last_position_; }

  // Empties the lists and the derived state; with a sow and `with_events`
  // reads her events into the lists (kinds 2..8 by their signed kind byte
  // modulo 32; anything else is skipped), puts her desktop main rows in day
  // order and sets status and status day from the main rows.
  Status LoadEvents(bool with_events);

  // The position of the sow's latest record in any list (-1: none).
  void RecomputeLastPosition() { last_position_ = lists_.LastPosition(); }

  // Re-derives status, parity, piglets and the statistics from the lists,
  // lays out the cycle grid for `page` when `layout` is given, and writes
  // the derived fields into the sow record (only when they changed).
  Status DeriveCycle(int page, CycleGridLayout* layout);

  // --- Writes -----------------------------------------------------------
  // ORs `flags` into the shown sow's kind and flags and writes her record in
  // place. REQUIRES: has_sow().
  Status WriteSow(int16_t flags);
  // Replaces the shown sow's record (the field editor's copy) and writes it
  // with `flags`. On failure the table keeps the old record.
  Status WriteSow(const SowRecord& record, int16_t flags);

  // Appends a new event of `kind` (2..8) dated `day` (0: today) for the
  // shown sow, with the defaults a new event gets, to her list and to
  // "Haen.dat". `rule` is a work item's rule index + 1 (0: none).
  // REQUIRES: has_sow().
  Status AppendEvent(int kind, int16_t day, int16_t rule);

  // Writes row `row` of the kind's list back in place with EventChanged.
  Status RewriteEvent(int kind, int row);

  // Marks a row the caller has taken out of its list as deleted in the
  // file (dropped when it is the file's last record).
  Status DeleteEventRecord(int64_t position, EventRecord& record);

  // --- What the field editor opens on -----------------------------------
  struct MasterDataEdit {
    bool own_record = false;   // made on the handheld: every field may change
    bool pen_editable = false;  // no events yet and still in her entry pen
  };
  // REQUIRES: has_sow().
  MasterDataEdit PrepareMasterDataEdit() const;

  // The main-list row a removal is edited in: a sow not yet removed first
  // gets a new removal dated today. -1 (nothing to edit) with no sow shown
  // or a nursing sow.
  Result<int> PrepareRemoval();

  void set_feeding_follower(FeedingFollower follower) { feeding_follower_ = std::move(follower); }

 private:
  CycleContext Context(int page) const;

  DataFileSet& set_;
  EventFile events_;
  int sow_index_ = -1;
  SowEventLists lists_;
  CycleState state_;
  int64_t last_position_ = -1;
  FeedingFollower feeding_follower_;
};

}  // namespace veltrano::trugo
