// What the gilt screens show for a gilt's coded bytes and dates. Every
// lookup is bounded: a byte outside the values the screens know (a damaged
// or newer file) shows no text instead of reading past a table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "handheld/registers/gilts/gilt_record.h"

namespace veltrano::trugo {

// Text table 6 rows of the gilt screens.
namespace gilt_rows {
inline constexpr int kDead = 3, kSlaughtered = 5, kActive = 6, kUnsuitable = 7, kReserved = 8;
inline constexpr int kTransferred = 10, kDelivered = 11;
inline constexpr int kIndex = 16, kAge = 82, kFemale = 84, kMale = 85;
}  // namespace gilt_rows

// "S" (female) or "O" (male) in the current language; empty for other bytes.
std::string GiltSexText(int8_t sex);

// The text table 6 row of a status as the lists name it: 0-4 "Aktiv",
// "Død", "Slagtet", "Uegnet", "Reserveret", 5 "Udleveret"; -1 for others.
int GiltStatusRow(int8_t status);

// Age in weeks: week boundaries (day numbers divisible by 7) passed between
// the birth day's week and today's.
int GiltAgeWeeks(int16_t birth_day, int today);

// One line of the gilt pick list: "id, sex, breed, Alder: weeks".
std::string GiltPickLine(const GiltRecord& gilt, int today);

// A message of the text tables with its placeholders ("%s", "%ld", "%d")
// filled in turn by `values`; the table's text is never used as a format,
// so no translation can make it read what is not there.
std::string FillMessage(std::string_view message, std::initializer_list<std::string_view> values);

}  // namespace veltrano::trugo
