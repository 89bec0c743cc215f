/*
 * Reads and writes gilt records of Polte.dat by index through the shared data file set, checking
 * each index against the set's gilt count. Gilt events in PHaen.dat are appended and visited
 * through an EventFile. ForEach reads records in blocks and hands each one to a visitor, and both
 * the id search and the tag search are built on it. The free helpers turn ids and typed texts into
 * numbers with a small parser whose values stop at the 32-bit maximum.
 */
#include "handheld/registers/gilts/gilt_file.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "handheld/datastore/day_number.h"

namespace veltrano::trugo {
namespace {

// Number of records read per ReadRecord call in ForEach, so that a large file is not read one gilt
// at a time.
constexpr int kBlockGilts = 256;

// The standard text-to-number reading: leading blanks, a sign, then digits
// up to the first other character; 0 without digits. nullopt beyond 32 bits.
std::optional<int64_t> LeadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at++] - '0');
    // Checked after every digit, so a long run of digits fails early. The sign does not widen the
    // limit, so "-2147483648" also gives nullopt.
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

int32_t GiltLbnr(std::string_view dyr_id) {
  if (dyr_id.size() < 7) return -1;
  // Only the last 7 characters are parsed, stopping at the first non-digit; "DK1234512345" gives
  // "4512345", and dividing by 100 gives 45123.
  const std::optional<int64_t> value = LeadingNumber(dyr_id.substr(dyr_id.size() - 7));
  return value ? static_cast<int32_t>(*value / 100) : -1;
}

std::optional<int32_t> GiltTransponderFromText(std::string_view text) {
  // The dash is searched from position 1 so that a leading minus sign is not taken as the
  // separator; "12-34" gives a = 12 and b = 34, hence -120034.
  const size_t dash = text.size() > 1 ? text.find('-', 1) : std::string_view::npos;
  if (dash != std::string_view::npos) {
    const std::optional<int64_t> a = LeadingNumber(text.substr(0, dash));
    const std::optional<int64_t> b = LeadingNumber(text.substr(dash + 1));
    if (!a || !b || *a < 0 || *a >= 200000 || *b < 0 || *b >= 10000) return std::nullopt;
    const int64_t value = -(*a * 10000 + *b);
    // "0-0" gives 0 and is refused, because 0 means no tag.
    if (value == 0) return std::nullopt;
    return static_cast<int32_t>(value);
  }
  const std::optional<int64_t> value = LeadingNumber(text);
  // The upper limit is already enforced by LeadingNumber, so only zero and the lower bound are
  // checked here.
  if (!value || *value == 0 || *value < std::numeric_limits<int32_t>::min()) return std::nullopt;
  return static_cast<int32_t>(*value);
}

int32_t GiltFile::count() const {
  if (!is_open()) return 0;
  // A negative gilt count from the set counts as none.
  return std::max(set_.GiltCount(), 0);
}

Result<GiltRecord> GiltFile::Read(int index) const {
  if (!valid(index)) return Status::InvalidArgument("no gilt " + std::to_string(index) + " in Polte.dat");
  GiltRecord::Bytes bytes{};
  Result<size_t> read = set_.ReadRecord(DataFileId::kPolte, index, bytes);
  if (!read.ok()) return read.status();
  // A short read means the file holds fewer records than the count claims.
  if (*read != bytes.size()) return Status::Corruption("Polte.dat is shorter than its gilt count");
  return GiltRecord(bytes);
}

Status GiltFile::Write(int index, const GiltRecord& record) {
  if (!valid(index)) return Status::InvalidArgument("no gilt " + std::to_string(index) + " in Polte.dat");
  return set_.WriteRecord(DataFileId::kPolte, index, record.bytes());
}

Status GiltFile::ForEach(const GiltVisitor& visit) const {
  std::vector<uint8_t> block;
  // n is the remainder for the last block; for example, 600 gilts are read as 256, 256 and 88.
  for (int first = 0; first < count(); first += kBlockGilts) {
    const int n = std::min(kBlockGilts, count() - first);
    block.resize(static_cast<size_t>(n) * kGiltRecordSize);
    Result<size_t> read = set_.ReadRecord(DataFileId::kPolte, first, block);
    if (!read.ok()) return read.status();
    if (*read != block.size()) return Status::Corruption("Polte.dat is shorter than its gilt count");
    for (int k = 0; k < n; ++k) {
      const auto bytes = std::span<const uint8_t>(block).subspan(static_cast<size_t>(k) * kGiltRecordSize);
      // The k-th record is cut from the block; a visitor that returns false ends the walk with Ok.
      if (!visit(first + k, GiltRecord::FromBytes(bytes))) return Status::Ok();
    }
  }
  return Status::Ok();
}

Result<int> GiltFile::FindByIdText(std::string_view text) const {
  if (text.empty()) return -1;
  int found = -1;
  int16_t found_birth = 0;
  Status s;
  // A text of 6 or more characters is compared whole with the id; a shorter text is read as a
  // running number.
  if (text.size() >= 6) {
    s = ForEach([&](int index, const GiltRecord& g) {
      if (g.dyr_id() != text) return true;
      found = index;
      return false;
    });
  } else {
    const std::optional<int64_t> n = LeadingNumber(text);
    if (!n || *n < 0) return -1;  // ids without a running number give -1: never a match
    s = ForEach([&](int index, const GiltRecord& g) {
      // Only a strictly later birth day replaces the match, so on equal days the first in file
      // order stays.
      if (GiltLbnr(g.dyr_id()) == *n && (found < 0 || g.birth_day() > found_birth)) {
        found = index;
        found_birth = g.birth_day();
      }
      return true;
    });
  }
  if (!s.ok()) return s;
  return found;
}

bool GiltFile::reads_text_tags() const {
  const int16_t type = set_.settings().reader.tag_format;
  return type == 6 || type == 8;
}

Result<int> GiltFile::FindByTag(int32_t number, std::string_view text) const {
  const bool by_text = reads_text_tags();
  // Returning early keeps gilts without a tag (0 or empty) from matching a request for no tag.
  if (by_text ? text.empty() : number == 0) return -1;
  int found = -1;
  Status s = ForEach([&](int index, const GiltRecord& g) {
    if (by_text ? g.text_transponder() != text : g.transponder() != number) return true;
    found = index;
    return false;
  });
  if (!s.ok()) return s;
  return found;
}

Result<int64_t> GiltFile::AppendEvent(int index, int kind, int16_t day) {
  if (!valid(index)) return Status::InvalidArgument("no gilt " + std::to_string(index) + " in Polte.dat");
  EventRecord e;
  e.set_animal(static_cast<int16_t>(index));
  e.set_kind_flags(static_cast<int8_t>(kind));
  // A day of 0 is replaced by today's day number.
  e.set_day(day != 0 ? day : static_cast<int16_t>(TodayDayNumber()));
  // Only medicine events take the remembered person.
  if (kind == kEventMedicine) e.set_medicine_person(set_.remembered_texts().LastPerson);
  return events_.Append(e);
}

Status GiltFile::ForEachEvent(int index, const EventFile::Visitor& visit) const {
  // The gilt index doubles as the animal number in PHaen.dat.
  return events_.ForEachOfAnimal(static_cast<int16_t>(index), visit);
}

}  // namespace veltrano::trugo
