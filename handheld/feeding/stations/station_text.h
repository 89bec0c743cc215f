// How station-record fields are typed and shown: the texts of the coded
// fields and the number formats of feed values and visits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano::trugo {

// A typed number: read as far as it is numeric (an optional sign, then
// digits); empty or non-numeric text gives 0.
int32_t ParseTypedNumber(std::string_view text);

// The Velos condition codes by value (0..4) and the Nedap score letters by
// value (0..2).
inline constexpr std::array<std::string_view, 5> kVelosConditionCodes = {"UT", "T", "N", "F", "UF"};
inline constexpr std::string_view kNedapScoreLetters = "FNT";
// The letter or code of a stored value, taken into range (the work list's
// displays show the nearest one rather than the number).
char NedapScoreLetter(int32_t value);
std::string_view VelosConditionCode(int32_t value);

// Nedap "Sco": "f"/"F" 0, "n"/"N" 1, anything else 2; shown "F", "N", "T".
uint8_t ParseNedapScore(std::string_view text);
std::string FormatNedapScore(int32_t value);

// Velos "Con": one digit 0..4, or (any case) "UT", "T", "N", "F", "UF";
// anything else gives 2 ("N"). A stored code outside 0..4 shows as its number.
int16_t ParseVelosCondition(std::string_view text);
std::string FormatVelosCondition(int32_t value);

// Big Dutchman "S": one of "0".."3"; any other text leaves `current`. Values
// outside 0..3 show as "*".
uint8_t ParseBigDutchmanS(std::string_view text, uint8_t current);
std::string FormatBigDutchmanS(int32_t value);

// "FEs": two decimals below 10, one from 10 on.
std::string FormatRation(float value);
// A typed ration: a decimal with comma or point; negative becomes 0.
float ParseRation(std::string_view text);
// Hundredths shown with two decimals ("Rest", "Rat").
std::string FormatHundredths(int32_t value);
std::string FormatTwoDecimals(float value);
// Feed amounts in tenths: shown with one decimal; typed amounts are
// multiplied by 10, cut to a whole number and kept within int16.
std::string FormatTenths(int32_t value);
int16_t ParseTenths(std::string_view text);

// The rest at the change of day: shown only once it reaches `threshold`,
// with two decimals while the ration is below 10, else one.
std::optional<std::string> FormatRestAtDayChange(float rest, float ration, float threshold);

}  // namespace veltrano::trugo
