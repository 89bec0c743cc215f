// Animal numbers as the screens show them, and the work lists' litter filter.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

namespace veltrano::trugo {

// 0: empty; a positive number: "%ld"; a negative number, which encodes
// -(herd * 10000 + animal): "%05ld-%05ld" of herd and animal.
std::string FormatAnimalId(int32_t number);

// FormatAnimalId as a string for the screens.
QString AnimalIdText(int32_t number);

// Litter filter of the work lists: 1 any litter, 2 first litter, 3 odd,
// 4 even; any other filter matches nothing.
bool LitterMatches(int filter, int8_t litter);

}  // namespace veltrano::trugo
