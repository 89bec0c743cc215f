/*
 * Turns a gilt record's coded sex, status and birth day into screen text and text-table rows, and
 * fills the placeholders of table messages. GiltPickLine joins the record's id and breed with
 * GiltSexText and GiltAgeWeeks into one pick-list line.
 */
#include "handheld/registers/gilts/gilt_labels.h"

#include <array>
#include <cstdio>

#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

// Rounds a day number down to a multiple of 7, e.g. day 10 gives 7 and day 21 gives 21.
int WeekStart(int day) { return day - day % 7; }

}  // namespace

std::string GiltSexText(int8_t sex) {
  if (sex != 0 && sex != 1) return {};
  // Byte 0 picks the female row and byte 1 the male row; the check above keeps every other byte
  // out.
  return std::string(TableText(6, sex == 0 ? gilt_rows::kFemale : gilt_rows::kMale));
}

int GiltStatusRow(int8_t status) {
  static constexpr std::array<int, 6> kRows = {gilt_rows::kActive,     gilt_rows::kDead,
                                               gilt_rows::kSlaughtered, gilt_rows::kUnsuitable,
                                               gilt_rows::kReserved,   gilt_rows::kDelivered};
  // Indexes outside 0-5 give -1, so kRows is never read past its end.
  if (status < 0 || status >= static_cast<int>(kRows.size())) return -1;
  return kRows[static_cast<size_t>(status)];
}

// Birth day 10 and today 22 give week starts 7 and 21, so (21 - 7) / 7 = 2 weeks.
int GiltAgeWeeks(int16_t birth_day, int today) { return (WeekStart(today) - WeekStart(birth_day)) / 7; }

std::string GiltPickLine(const GiltRecord& gilt, int today) {
  char weeks[16];
  std::snprintf(weeks, sizeof weeks, "%d", GiltAgeWeeks(gilt.birth_day(), today));
  return gilt.dyr_id() + ", " + GiltSexText(gilt.sex()) + ", " + gilt.breed() + ", " +
         std::string(TableText(6, gilt_rows::kAge)) + ": " + weeks;
}

// Placeholders are matched as plain text and replaced by the next value in turn, with "%ld" tried
// before the two-byte forms. A placeholder left without a value is dropped, and values beyond the
// placeholders go unused: "%s is %d" with {"A"} gives "A is ".
std::string FillMessage(std::string_view message, std::initializer_list<std::string_view> values) {
  std::string out;
  auto value = values.begin();
  for (size_t at = 0; at < message.size();) {
    size_t width = 0;
    if (message.compare(at, 3, "%ld") == 0) width = 3;
    else if (message.compare(at, 2, "%s") == 0 || message.compare(at, 2, "%d") == 0) width = 2;
    if (width == 0) {
      out += message[at++];
      continue;
    }
    if (value != values.end()) out += *value++;
    at += width;
  }
  return out;
}

}  // namespace veltrano::trugo
