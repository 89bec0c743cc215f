// The climate controllers of one barn, polled one row at a time: while a
// view is being built the controllers are searched from the barn's node on
// (the first node that does not answer as a climate controller ends the
// list); afterwards the rows are refreshed in turn, one a second.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handheld/feeding/climate/climate_view.h"
#include "handheld/feeding/link/feed_net_link.h"

namespace veltrano::trugo {

// Outdoor values above the grid, read with row 1 from the barn's node.
struct ClimateWeather {
  std::string outdoor;  // "Udetemp %.1f °C" (8-bit, code page 1252)
  std::string wind;     // "Vind %.1f m/s"
  int sector = 0;
};

struct ClimateRowValues {
  std::vector<std::string> cells;  // one per column of the view
  bool alarm = false;
  bool curve = false;              // a type-1 value is not 0
  int remembered_column = -1;      // the type-5 column, if any
};

struct ClimateStep {
  enum Kind {
    kRowShown,    // `row` got `values` (and `weather` for row 1)
    kListEnded,   // searching found no controller at `row`: rows from it are dropped
    kNoController // row 1 does not answer as a climate controller
  } kind = kRowShown;
  int row = 1;
  ClimateRowValues values;
  std::optional<ClimateWeather> weather;
};

class ClimateBarn {
 public:
  // REQUIRES: `link` outlives this object.
  ClimateBarn(feednet::FeedNetLink& link, int configured_node) : link_(link), configured_(configured_node) {}

  // Starts a view: the rows searched again from row 1.
  void BuildView(int view);
  int view() const { return view_; }
  bool searching() const { return searching_; }
  int row() const { return row_; }
  int row_count() const { return rows_; }
  // The milliseconds until the next refresh.
  int NextDelayMs() const { return searching_ ? 10 : 1000; }

  // Refreshes the current row; a failed read is the status (the same row is
  // tried again). On success the current row moves on.
  Result<ClimateStep> Refresh();
  // Continues with the row after `row` (after a write).
  void ContinueAfter(int row);
  void SetCurrentRow(int row) { row_ = row; }

  // Writes a typed text of `column` of `row`; false status when refused
  // (see ClimateEditWrites) or not answered. `pause` runs between the two
  // writes of a time value.
  Status WriteCell(int row, int column, const std::string& typed, const std::function<void(int ms)>& pause);
  // The controller's message text of `row`, and its acknowledgement.
  Result<std::string> ReadMessage(int row) const;
  Status AcknowledgeMessage(int row) const;
  // "Drifts\nmode": 0 becomes 1, anything else 0.
  Status ToggleMode(int row) const;

 private:
  std::optional<ControllerNode> NodeOfRow(int row) const;
  Result<ClimateWeather> ReadWeather(const ControllerNode& node) const;

  feednet::FeedNetLink& link_;
  int configured_;
  int view_ = 0;
  bool searching_ = true;
  int row_ = 1;
  int rows_ = kClimateMaxControllers;
};

}  // namespace veltrano::trugo
