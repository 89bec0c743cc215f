/*
 * Turns the supplier file into a list of distinct positive supplier numbers held as decimal text.
 * Each line goes through LeadingNumber, and SupplierList::Add drops zero, negative and repeated
 * numbers, keeping the first occurrence.
 */
#include "settlement/supplier_list.h"

#include <algorithm>

#include "settlement/text_file.h"

namespace veltrano::settlement {

int32_t LeadingNumber(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    // The 64-bit accumulator is checked after every digit, so it cannot overflow. A number too
    // long for 32 bits gives 0, which Add then rejects.
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

bool SupplierList::Add(int32_t number) {
  if (number <= 0) return false;
  // Storing the canonical text makes "0123" and "123" the same entry.
  std::string text = std::to_string(number);
  if (std::find(items_.begin(), items_.end(), text) != items_.end()) return false;
  items_.push_back(std::move(text));
  return true;
}

SupplierList ReadSupplierFile(const std::filesystem::path& path) {
  SupplierList list;
  Result<TextLines> file = ReadTextLines(path, kSupplierLineChars);
  // Any failure to read the file, not only a missing file, gives an empty list.
  if (!file.ok()) return list;
  for (const std::string& line : file->lines) list.Add(LeadingNumber(line));
  return list;
}

}  // namespace veltrano::settlement
