/*
 * Decides whether a remote directory listing names a file, accepting both bare name lists and
 * detailed Unix or MS-DOS style lines. ListingContains compares each whole line first, then asks
 * ListingNameField for the name. ListingNameField splits off the leading blank- or tab-separated
 * fields and recognises the line's form from its first field.
 */
#include "transfer/listing_match.h"

#include <cctype>

namespace veltrano::transfer {
namespace {

// Compares byte by byte after std::tolower, so only letter case may differ and the lengths must
// match.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Start offsets of the first `count` blank-separated fields, and the offset
// where the remainder after them begins.
std::vector<size_t> FieldStarts(std::string_view line, size_t count) {
  std::vector<size_t> starts;
  size_t i = 0;
  // Stops early when the line runs out, so a short line yields fewer than count starts.
  while (starts.size() < count) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    starts.push_back(i);
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  return starts;
}

bool LooksLikeUnixMode(std::string_view field) {
  return field.size() >= 10 && std::string_view("-dlbcps").find(field[0]) != std::string_view::npos;
}

bool LooksLikeDosDate(std::string_view field) {
  return field.size() >= 8 && std::isdigit(static_cast<unsigned char>(field[0])) && field[2] == '-' && field[5] == '-';
}

std::string_view FieldAt(std::string_view line, size_t start) {
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::optional<std::string> ListingNameField(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  auto starts = FieldStarts(line, 9);
  if (starts.empty()) return std::nullopt;
  std::string_view first = FieldAt(line, starts[0]);
  // FieldStarts stops at nine, so nine starts means at least nine fields. The name runs from the
  // ninth field to the line end and keeps inner spaces, e.g. "-rw-r--r-- 1 u g 12 Jan 1 12:00 my
  // file.txt" gives "my file.txt".
  if (LooksLikeUnixMode(first) && starts.size() == 9) {
    std::string_view name = line.substr(starts[8]);
    if (first[0] == 'l') {
      // For a link line ending "link -> target" only "link" is kept.
      if (auto arrow = name.find(" -> "); arrow != std::string_view::npos) name = name.substr(0, arrow);
    }
    return std::string(name);
  }
  // For "12-14-26  02:30PM  <DIR>  name" the fourth field start gives "name", and anything after
  // it stays part of the name.
  if (LooksLikeDosDate(first) && starts.size() >= 4) return std::string(line.substr(starts[3]));
  return std::nullopt;
}

bool ListingContains(const std::vector<std::string>& listing, std::string_view name) {
  for (const auto& line : listing) {
    if (EqualNoCase(line, name)) return true;
    if (auto field = ListingNameField(line); field && EqualNoCase(*field, name)) return true;
  }
  return false;
}

}  // namespace veltrano::transfer
