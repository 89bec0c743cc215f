// The supplier numbers offered for download, read from "slglevnr.dat" (one
// number a line, written by Herdwise).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::settlement {

inline constexpr char kSupplierFileName[] = "slglevnr.dat";
inline constexpr size_t kSupplierLineChars = 79;

// The leading decimal number of a line: leading blanks and a sign allowed,
// reading stops at the first other character; 0 when there is none or it
// does not fit 32 bits.
int32_t LeadingNumber(std::string_view line);

class SupplierList {
 public:
  // Adds the decimal text of the number unless present; numbers not above 0
  // are ignored. Returns true when added.
  bool Add(int32_t number);
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// Fills a list from the file; a missing file gives an empty list. A line
// longer than 79 characters is taken by its first 79 and ends the reading.
SupplierList ReadSupplierFile(const std::filesystem::path& path);

}  // namespace veltrano::settlement
