/*
 * Walks a climate barn's rows one per Refresh call, reading each row's controller and formatting
 * the columns of the chosen view. BuildView picks the view and starts a search. While searching_
 * is set, each row's type register is checked, and the first row that fails or is not a climate
 * controller ends the list. rows_ is then set to the rows found before that row. After the search,
 * ContinueAfter cycles row_ through 1..rows_. Step 1 of each round also carries the weather read
 * from row 1's node. WriteCell, ReadMessage, AcknowledgeMessage and ToggleMode act on any row
 * through its node, apart from the walk.
 */
#include "handheld/feeding/climate/climate_barn.h"

#include <array>
#include <cstdio>

#include "handheld/datastore/big_endian.h"

namespace veltrano::trugo {

namespace {

std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void ClimateBarn::BuildView(int view) {
  // A view outside 0..kClimateViews-1 falls back to view 0.
  view_ = view >= 0 && view < kClimateViews ? view : 0;
  searching_ = true;
  row_ = 1;
  // Rows dropped by an earlier search stay dropped: the search only looks
  // at the rows the grid still has.
}

std::optional<ControllerNode> ClimateBarn::NodeOfRow(int row) const {
  // A row with no node in configured_ gives nullopt. Every row operation below then returns
  // NotFound.
  const std::optional<uint8_t> node = ClimateNodeOfRow(configured_, row);
  if (!node) return std::nullopt;
  return ControllerNode(link_, *node);
}

Result<ClimateWeather> ClimateBarn::ReadWeather(const ControllerNode& node) const {
  // The outdoor register holds two big-endian floats: temperature in bytes 0..3 and wind speed in
  // bytes 4..7. The wind direction is a separate 16-bit register.
  std::array<uint8_t, 8> values{};
  Status read = node.Read(kClimateOutdoorRegister, 0, values);
  if (!read.ok()) return read;
  const Result<int16_t> direction = node.ReadInt16(kClimateWindRegister, 0);
  if (!direction.ok()) return direction.status();
  ClimateWeather w;
  w.outdoor = Printf("Udetemp %.1f \xB0" "C", GetBigEndianFloat(&values[0]));
  w.wind = Printf("Vind %.1f m/s", GetBigEndianFloat(&values[4]));
  w.sector = WindSector(*direction);
  return w;
}

Result<ClimateStep> ClimateBarn::Refresh() {
  ClimateStep step;
  step.row = row_;
  const std::optional<ControllerNode> node = NodeOfRow(row_);
  if (searching_) {
    // During the search, a row without a node counts as a failed type read.
    const Result<int16_t> type = node ? node->ReadInt16(kClimateTypeRegister, 0) : Result<int16_t>(Status::NotFound("no node"));
    if (!type.ok() || *type != kClimateControllerType) {
      // On row 1, a failed read is returned as an error and a wrong type is reported as
      // kNoController. On later rows, either one ends the list. For example, if rows 1..3 answer
      // and row 4 does not, rows_ becomes 3 and the walk restarts at row 1.
      if (row_ == 1) {
        if (!type.ok()) return type.status();
        step.kind = ClimateStep::kNoController;
        return step;
      }
      step.kind = ClimateStep::kListEnded;
      rows_ = row_ - 1;
      row_ = 1;
      searching_ = false;
      return step;
    }
  }
  if (!node) return Status::NotFound("no node for this row");
  if (row_ == 1) {
    // This is row 1's node. The check on `node` above already showed that it exists.
    const ControllerNode barn(link_, *ClimateNodeOfRow(configured_, 1));
    Result<ClimateWeather> weather = ReadWeather(barn);
    if (!weather.ok()) return weather.status();
    step.weather = std::move(*weather);
  }
  const Result<uint8_t> alarm = node->ReadByte(kClimateAlarmRegister, 0);
  if (!alarm.ok()) return alarm.status();
  step.values.alarm = *alarm != 0;
  const std::span<const ClimateColumn> columns = ClimateColumns(view_);
  // Each column is read into a 64-byte buffer cut to the column's length. Type 5 records the
  // column's index, and a nonzero first 16-bit value of a type 1 column sets curve.
  for (size_t c = 0; c < columns.size(); ++c) {
    std::array<uint8_t, 64> bytes{};
    const std::span<uint8_t> value(bytes.data(), static_cast<size_t>(columns[c].length));
    Status read = node->Read(static_cast<uint16_t>(columns[c].reg), 0, value);
    if (!read.ok()) return read;
    step.values.cells.push_back(FormatClimateValue(columns[c].type, value));
    if (columns[c].type == 5) step.values.remembered_column = static_cast<int>(c);
    if (columns[c].type == 1 && GetBigEndian16(value.data()) != 0) step.values.curve = true;
  }
  // The walk advances only after the whole row has been read. Any failed read above returns early
  // and leaves row_ unchanged, so the same row is tried again on the next call.
  ContinueAfter(row_);
  return step;
}

void ClimateBarn::ContinueAfter(int row) {
  row_ = row + 1;
  // Going past rows_ wraps to row 1 and ends a search that is still running.
  if (row_ > rows_) {
    row_ = 1;
    searching_ = false;
  }
}

Status ClimateBarn::WriteCell(int row, int column, const std::string& typed, const std::function<void(int)>& pause) {
  const std::span<const ClimateColumn> columns = ClimateColumns(view_);
  if (column < 0 || column >= static_cast<int>(columns.size())) return Status::InvalidArgument("no such column");
  const std::optional<ControllerNode> node = NodeOfRow(row);
  if (!node) return Status::NotFound("no node for this row");
  const ClimateColumn& c = columns[static_cast<size_t>(column)];
  const auto writes = ClimateEditWrites(c, typed);
  if (!writes) return Status::InvalidArgument("the value does not fit the controller's field");
  // The writes go out in order, with a pause before each one that has a delay, when a pause
  // callback is given. The first failure stops the loop, and earlier writes are left in place.
  for (const ClimateWrite& w : *writes) {
    if (w.delay_ms > 0 && pause) pause(w.delay_ms);
    Status written = node->Write(static_cast<uint16_t>(c.reg), w.offset, w.bytes);
    if (!written.ok()) return written;
  }
  return Status::Ok();
}

Result<std::string> ClimateBarn::ReadMessage(int row) const {
  const std::optional<ControllerNode> node = NodeOfRow(row);
  if (!node) return Status::NotFound("no node for this row");
  std::array<uint8_t, 21> bytes{};
  Status read = node->Read(kClimateMessageRegister, 0, bytes);
  if (!read.ok()) return read;
  // The 21-byte message is formatted as a column of type 0.
  return FormatClimateValue(0, bytes);
}

Status ClimateBarn::AcknowledgeMessage(int row) const {
  const std::optional<ControllerNode> node = NodeOfRow(row);
  if (!node) return Status::NotFound("no node for this row");
  return node->WriteByte(kClimateMessageAckRegister, 0, 1);
}

Status ClimateBarn::ToggleMode(int row) const {
  const std::optional<ControllerNode> node = NodeOfRow(row);
  if (!node) return Status::NotFound("no node for this row");
  const Result<int16_t> mode = node->ReadInt16(kClimateModeRegister, 0);
  if (!mode.ok()) return mode.status();
  // A mode of 0 becomes 1, and any other mode becomes 0.
  return node->WriteInt16(kClimateModeRegister, 0, *mode == 0 ? 1 : 0);
}

}  // namespace veltrano::trugo
