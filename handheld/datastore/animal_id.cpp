/*
 * Turns stored animal numbers into the text the screens show, and decides which litters pass the
 * work lists' litter filter.
 */
#include "handheld/datastore/animal_id.h"

#include <cinttypes>
#include <cstdio>

namespace veltrano::trugo {

std::string FormatAnimalId(int32_t number) {
  if (number == 0) return {};
  char text[32];
  if (number > 0) {
    std::snprintf(text, sizeof text, "%" PRId32, number);
  } else {
    // Widened before negating, so INT32_MIN still turns positive; e.g. -123450007 gives 123450007,
    // split into 12345 and 7 and shown as "12345-00007".
    const int64_t coded = -static_cast<int64_t>(number);
    std::snprintf(text, sizeof text, "%05" PRId64 "-%05" PRId64, coded / 10000, coded % 10000);
  }
  return text;
}

QString AnimalIdText(int32_t number) { return QString::fromLatin1(FormatAnimalId(number)); }

bool LitterMatches(int filter, int8_t litter) {
  switch (filter) {
    case 1: return true;
    case 2: return litter == 1;
    case 3: return litter % 2 == 1;
    case 4: return litter % 2 == 0;
    default: return false;
  }
}

}  // namespace veltrano::trugo
