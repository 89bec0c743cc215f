/*
 * Reads and writes the fields of a Hold.dat test batch or litter record at fixed offsets in the
 * record's byte array, using its inherited integer and text accessors. Test-batch entries are 20
 * bytes each from offset 16, and litter entries are 31 bytes each from offset 5. Counts are
 * clamped when read, so loops over them stay inside the entry area, while the indexed accessors
 * rely on the caller keeping i in range.
 */
#include "handheld/datastore/batch_record.h"

#include <algorithm>

namespace veltrano::trugo {

namespace bl = batch_layout;

namespace {

// Entry 49 starts at 16 + 20 * 49 = 996 and ends at byte 1016, the record's end.
int AnimalAt(int i) { return bl::kAnimals + bl::kAnimalSize * i; }
// Litter entry 31 starts at 5 + 31 * 31 = 966 and ends at byte 997.
int LitterAt(int i) { return bl::kLitterAnimals + bl::kLitterAnimalSize * i; }

}  // namespace

int BatchRecord::animal_count() const {
  return std::clamp<int>(Int16At(bl::kAnimalCount), 0, bl::kMaxAnimals);
}

BatchAnimal BatchRecord::animal(int i) const {
  const int at = AnimalAt(i);
  return {TextAt(at + bl::kAnimalId, bl::kAnimalIdSize), Int16At(at + bl::kAnimalWeight),
          Int16At(at + bl::kAnimalTestDay), Int16At(at + bl::kAnimalBirthDay)};
}

std::string BatchRecord::animal_id(int i) const { return TextAt(AnimalAt(i) + bl::kAnimalId, bl::kAnimalIdSize); }

void BatchRecord::set_animal(int i, const BatchAnimal& a) {
  const int at = AnimalAt(i);
  SetTextAt(at + bl::kAnimalId, bl::kAnimalIdSize, a.dyr_id);
  SetInt16At(at + bl::kAnimalWeight, a.weight);
  SetInt16At(at + bl::kAnimalTestDay, a.test_day);
  SetInt16At(at + bl::kAnimalBirthDay, a.birth_day);
}

void BatchRecord::RemoveAnimal(int i) {
  const int count = animal_count();
  if (i < 0 || i >= count) return;
  auto first = bytes_.begin() + AnimalAt(i);
  // Moves entries i+1..count-1 up by one; e.g. count 3, i 0: entries 1 and 2 become 0 and 1, old
  // entry 2 is then zeroed and the count set to 2.
  std::copy(first + bl::kAnimalSize, bytes_.begin() + AnimalAt(count), first);
  std::fill(bytes_.begin() + AnimalAt(count - 1), bytes_.begin() + AnimalAt(count), 0);
  set_animal_count(count - 1);
}

int BatchRecord::litter_count() const {
  return std::clamp<int>(Int16At(bl::kLitterCount), 0, bl::kMaxLitterAnimals);
}

LitterAnimal BatchRecord::litter_animal(int i) const {
  const int at = LitterAt(i);
  return {TextAt(at, bl::kAnimalIdSize), Int32At(at + bl::kLitterTag), bytes_[static_cast<size_t>(at + bl::kLitterSex)],
          TextAt(at + bl::kLitterPen, bl::kLitterPenSize), TextAt(at + bl::kLitterEarMark, bl::kLitterEarMarkSize)};
}

void BatchRecord::set_litter_animal(int i, const LitterAnimal& a) {
  const int at = LitterAt(i);
  SetTextAt(at, bl::kAnimalIdSize, a.dyr_id);
  SetInt32At(at + bl::kLitterTag, a.tag);
  bytes_[static_cast<size_t>(at + bl::kLitterSex)] = a.sex;
  SetTextAt(at + bl::kLitterPen, bl::kLitterPenSize, a.pen);
  SetTextAt(at + bl::kLitterEarMark, bl::kLitterEarMarkSize, a.ear_mark);
}

void BatchRecord::clear_litter_animal(int i) {
  std::fill_n(bytes_.begin() + LitterAt(i), bl::kLitterAnimalSize, 0);
}

}  // namespace veltrano::trugo
