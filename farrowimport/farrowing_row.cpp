/*
 * Turns one FarrowingRow into registration records. ConvertRow first checks the sow, the start
 * time, the stop clock and the three counts. It then appends the farrowing record, the medicine
 * records, the events of each entry of kEventLists and the length of the farrowing last, returning
 * on the first error so that no partial list escapes. Text columns are trimmed and converted to
 * code page 850, and list columns are split into lines that are read in pairs with a time list,
 * stopping at the shorter list or at a 00:00:00 time. Every error message is built by Bad and
 * starts with the column name.
 */
#include "farrowimport/farrowing_row.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "farrowimport/farrowing_time.h"
#include "platform/codepage/codepage.h"

namespace veltrano::brovik {
namespace {

using codepage::CodePage;

// Herdwise reads its registration texts in the OEM code page of a Danish
// Windows.
constexpr CodePage kOemCodePage = CodePage::kCp850;

// The message has the form "Column: what", which callers and tests can check by its prefix.
Status Bad(Column column, const std::string& what) {
  return Status::InvalidArgument(std::string(kColumnNames[column]) + ": " + what);
}

// Without leading and trailing blanks and control characters.
std::string_view Trim(std::string_view text) {
  // Any byte up to 0x20 counts as blank, so tabs, CR and NUL are stripped; the cast to unsigned
  // char keeps the bytes of multibyte UTF-8 characters, which lie above 0x7F.
  size_t begin = 0;
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  size_t end = text.size();
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// The integer at the start of `text` (optional sign, digits); 0 when there
// is none. Digits past what an int64 can hold are an error.
Result<int64_t> LeadingInteger(std::string_view text, Column column) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // This is checked before multiplying: a value at or below (max - 9) / 10 can take any digit
    // without passing the maximum. The check is strict, so numbers from 9223372036854775800 up to
    // the maximum are refused even though they would fit.
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return Bad(column, "'" + std::string(text) + "' is too large");
    value = value * 10 + (text[i] - '0');
  }
  // Text after the digits is ignored, so "12 ml" gives 12, and text with no leading digits, such
  // as "x", gives 0.
  return negative ? -value : value;
}

// The decimal number at the start of `text` ("2", "2.5", "2,5 ml"); 0 when none.
double LeadingDecimal(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  // A fraction is read only when a digit follows the separator, so "2." stays 2; both "." and ","
  // count, so "1,25 ml" gives 1.25.
  if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && text[i + 1] >= '0' && text[i + 1] <= '9') {
    double scale = 0.1;
    // scale falls to 0.1, 0.01 and so on, one step per digit: "2.5" gives 2 + 5 × 0.1.
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return negative ? -value : value;
}

template <typename T>
Result<T> InRange(int64_t value, Column column) {
  // For int16_t a value of 40000 fails; for int32_t 9999999999 fails. The message names the column
  // and the value.
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    return Bad(column, std::to_string(value) + " does not fit the record");
  }
  return static_cast<T>(value);
}

// A whole-number column: digits with an optional sign and nothing else.
Result<int16_t> WholeNumber(const FarrowingRow& row, Column column) {
  if (row.IsNull(column)) return Bad(column, "no value");
  const std::string_view text = Trim(row.Text(column));
  // Unlike list values, a count must be all digits after an optional sign: "+2", "-1" and " 12 "
  // pass, while "", "-", "two" and "1.5" fail.
  const size_t digits_from = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() == digits_from || text.find_first_not_of("0123456789", digits_from) != std::string_view::npos) {
    return Bad(column, "'" + std::string(text) + "' is not a whole number");
  }
  const Result<int64_t> value = LeadingInteger(text, column);
  if (!value.ok()) return value.status();
  return InRange<int16_t>(*value, column);
}

// The trimmed text in the OEM code page, refused when it has no room.
Result<std::string> OemText(std::string_view utf8, size_t width, Column column) {
  // The width is checked on the converted bytes, one per character in this code page, so "Æ12"
  // takes three bytes of the room.
  std::string oem = codepage::FromUtf8(Trim(utf8), kOemCodePage);
  if (oem.size() > width) {
    return Bad(column, "'" + std::string(Trim(utf8)) + "' is longer than " + std::to_string(width) + " characters");
  }
  return oem;
}

// The lines of a list column: split at line feeds (a carriage return before
// one is dropped), no entry for the end after a last line feed. A list or a
// line longer than its room is refused rather than cut short.
Result<std::vector<std::string>> Lines(const FarrowingRow& row, Column column) {
  // The 199-character limit applies to the whole converted list, line feeds and carriage returns
  // included, before it is split. A NULL list reads as "" and gives no lines.
  const std::string oem = codepage::FromUtf8(row.Text(column), kOemCodePage);
  if (oem.size() > kMaxListLength) {
    return Bad(column, "the list is longer than " + std::to_string(kMaxListLength) + " characters");
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < oem.size()) {
    size_t end = oem.find('\n', start);
    if (end == std::string::npos) end = oem.size();
    std::string line = oem.substr(start, end - start);
    // Only a single CR right before the line feed is dropped, so CRLF lists read the same as LF
    // lists.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) {
      return Bad(column, "line " + std::to_string(lines.size() + 1) + " is longer than " +
                             std::to_string(kMaxLineLength) + " characters");
    }
    lines.push_back(std::move(line));
    // A trailing line feed puts start at the end, so no empty last line is added; "1\n\n" still
    // gives two lines, the second one empty.
    start = end + 1;
  }
  return lines;
}

// The moment of a list entry, or nullopt for 00:00:00, which ends its list.
Result<std::optional<Moment>> EntryMoment(Moment start, const std::string& line, Column column) {
  // A clock error is wrapped again so that the message names the time column.
  const Result<int32_t> clock = ParseClock(Trim(line));
  if (!clock.ok()) return Bad(column, clock.status().message());
  if (*clock == 0) return std::optional<Moment>();
  // The clock takes its date from start; the test shows that a clock earlier than the start's
  // lands on the next day, so 00:05 after a start at 23:50 falls on the following day.
  return std::optional<Moment>(CombineDateTime(start, *clock));
}

uint16_t Day(Moment moment) { return static_cast<uint16_t>(DayNumberOf(moment)); }

bool IsYes(std::string_view text) {
  // ORing with 0x20 lowercases ASCII letters, so "YES" and "Yes" also match; the text must be
  // exactly three characters.
  return text.size() == 3 && (text[0] | 0x20) == 'y' && (text[1] | 0x20) == 'e' && (text[2] | 0x20) == 's';
}

// A list of values paired with its list of times, and the event kind their records carry.
struct EventList {
  Column values;
  Column times;
  EventKind kind;
};

// Temperatures have a kind of their own (the one kind no other entry uses),
// so they are never read as live-born piglets.
constexpr EventList kEventLists[] = {
    {kAliveMore, kAliveTimeMore, kKindAlive},        {kDeadMore, kDeadTimeMore, kKindDead},
    {kMumiMore, kMumiTimeMore, kKindMummified},      {kWeakMore, kWeakTimeMore, kKindWeak},
    {kBHelpMore, kBHelpTimeMore, kKindBirthHelp},    {kTempMore, kTempTimeMore, kKindTemperature},
    {kMedMore, kMedTimeMore, kKindMedicine},
};

Status AddMedicines(const std::string& sow, Moment start, const FarrowingRow& row,
                    std::vector<PendingRecord>* records) {
  const auto times = Lines(row, kMedTimeMore);
  const auto medicines = Lines(row, kMedMore);
  const auto doses = Lines(row, kDosisMore);
  const auto operators = Lines(row, kOperatorMore);
  // All four lists are split and checked before any record is made, so an over-long operator list
  // fails the row even when no medicine would be written.
  for (const auto* list : {&times, &medicines, &doses, &operators}) {
    if (!list->ok()) return list->status();
  }
  // Entries past the shortest of the four lists are ignored: with operators A and B only, at most
  // two medicines are written.
  const size_t count = std::min({times->size(), medicines->size(), doses->size(), operators->size()});
  for (size_t i = 0; i < count; ++i) {
    const auto when = EntryMoment(start, (*times)[i], kMedTimeMore);
    if (!when.ok()) return when.status();
    // A midnight time ends the medicine list; the entries after it are skipped even when they are
    // valid.
    if (!*when) break;
    const auto number = LeadingInteger(Trim((*medicines)[i]), kMedMore);
    if (!number.ok()) return number.status();
    const auto medicine = InRange<int32_t>(*number, kMedMore);
    if (!medicine.ok()) return medicine.status();
    // The record keeps the dose in tenths, so a fraction such as 2.5 is kept.
    const double dose_times_ten = LeadingDecimal(Trim((*doses)[i])) * 10;
    const std::string_view operator_line = Trim((*operators)[i]);
    // operator_line is already in the OEM code page, so its length is counted in bytes; it goes
    // back to UTF-8 only for the message.
    if (operator_line.size() > kOperatorWidth) {
      return Bad(kOperatorMore, "'" + codepage::ToUtf8(operator_line, kOemCodePage) + "' is longer than " +
                                    std::to_string(kOperatorWidth) + " characters");
    }
    // A medicine record carries the day of its own entry's moment, not the day of the farrowing.
    records->push_back({RegFile::kTerminal, EncodeMedicineRecord(Day(**when), sow, *medicine, dose_times_ten,
                                                                 operator_line)});
  }
  return Status::Ok();
}

Status AddEvents(const std::string& sow, Moment start, const FarrowingRow& row, const EventList& list,
                 std::vector<PendingRecord>* records) {
  const auto values = Lines(row, list.values);
  if (!values.ok()) return values.status();
  const auto times = Lines(row, list.times);
  if (!times.ok()) return times.status();
  const size_t count = std::min(values->size(), times->size());
  for (size_t i = 0; i < count; ++i) {
    const auto when = EntryMoment(start, (*times)[i], list.times);
    if (!when.ok()) return when.status();
    if (!*when) break;
    const std::string_view text = Trim((*values)[i]);
    // "yes" counts as 1 and anything else as its leading integer, so "x" gives 0 rather than an
    // error and "38.5" gives 38.
    Result<int64_t> number = IsYes(text) ? Result<int64_t>(1) : LeadingInteger(text, list.values);
    if (!number.ok()) return number.status();
    const auto value = InRange<int16_t>(*number, list.values);
    if (!value.ok()) return value.status();
    records->push_back({RegFile::kOttla, EncodeEventRecord(list.kind, sow, Day(**when),
                                                           static_cast<int16_t>(MinuteOfDay(**when)), *value)});
  }
  return Status::Ok();
}

}  // namespace

Result<std::vector<PendingRecord>> ConvertRow(const FarrowingRow& row) {
  const auto sow = OemText(row.Text(kSow), kSowWidth, kSow);
  if (!sow.ok()) return sow.status();
  // Time and StopTime are read through Text, so a NULL reads as "" and fails to parse, as the
  // "NULL Time" test case shows.
  const auto start = ParseTimeStamp(Trim(row.Text(kTime)));
  if (!start.ok()) return Bad(kTime, start.status().message());
  const auto stop_clock = ParseClock(Trim(row.Text(kStopTime)));
  if (!stop_clock.ok()) return Bad(kStopTime, stop_clock.status().message());
  // The stop has only a clock and takes its date from the start: a start at 23:50 with a stop at
  // 01:20 lands on the next day.
  const Moment stop = CombineDateTime(*start, *stop_clock);
  const auto dead = WholeNumber(row, kDead);
  if (!dead.ok()) return dead.status();
  const auto weak = WholeNumber(row, kWeak);
  if (!weak.ok()) return weak.status();
  const auto alive = WholeNumber(row, kAlive);
  if (!alive.ok()) return alive.status();

  std::vector<PendingRecord> records;
  // The farrowing record is dated by the day of the stop, not of the start.
  records.push_back({RegFile::kTerminal, EncodeFarrowingRecord(Day(stop), *sow, *alive, *dead, *weak)});
  // Medicines come before the event lists so that both terminal.reg records lead the row, the
  // order ConvertRow promises.
  if (Status status = AddMedicines(*sow, *start, row, &records); !status.ok()) return status;
  for (const EventList& list : kEventLists) {
    if (Status status = AddEvents(*sow, *start, row, list, &records); !status.ok()) return status;
  }
  records.push_back({RegFile::kOttla, EncodeEventRecord(kKindFarrowingLength, *sow, Day(stop),
                                                        static_cast<int16_t>(MinuteOfDay(stop)),
                                                        static_cast<int16_t>(MinuteOfDay(stop - *start)))});
  return records;
}

}  // namespace veltrano::brovik
