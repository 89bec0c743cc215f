/*
 * Turns the byte stream of Allflex, Destron and PSION readers into text lines, then into tag
 * digits, a number and a text. The owner feeds each byte to ReaderLineAssembler::Feed, which
 * returns a line once the kind's end byte arrives. A start byte opens a line: 'L' for Allflex, a
 * space or a first digit for Destron, '#' for PSION. ApplyLineRule then reads a finished line.
 */
#include "handheld/devices/reader_line_assembler.h"

#include "handheld/devices/reader_types.h"

namespace veltrano::trugo {
namespace {

constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';

// At least one character is kept, so "000" gives "0", while an empty text stays empty.
std::string WithoutLeadingZeros(std::string_view text) {
  size_t i = 0;
  while (i + 1 < text.size() && text[i] == '0') ++i;
  return std::string(text.substr(i));
}

// A text no longer than count comes back whole.
std::string_view Last(std::string_view text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

}  // namespace

// Any kind other than Allflex or Destron gets the PSION maximum of 20.
ReaderLineAssembler::ReaderLineAssembler(int16_t kind)
    : kind_(kind),
      max_(kind == kReaderAllflex ? reader_line::kAllflexMax
           : kind == kReaderDestron ? reader_line::kDestronMax
                                    : reader_line::kPsionMax) {
  line_.reserve(max_);
}

void ReaderLineAssembler::Reset() {
  inside_ = false;
  dropping_ = false;
  line_.clear();
}

void ReaderLineAssembler::Start(std::optional<char> first) {
  inside_ = true;
  line_.clear();
  if (first) line_.push_back(*first);
}

std::optional<std::string> ReaderLineAssembler::Feed(uint8_t byte) {
  const bool psion = kind_ == kReaderPsion;
  // Non-PSION readers discard CR before any other check, so "\r\n" ends a line at the LF. PSION
  // keeps CR as data.
  if (!psion && byte == kCr) return std::nullopt;
  const uint8_t line_end = psion ? reader_line::kPsionEnd : kLf;
  // While dropping, start bytes are swallowed too, until the line end byte clears the flag.
  if (dropping_) {
    if (byte == line_end) dropping_ = false;
    return std::nullopt;
  }
  // A start byte inside a line restarts it, so "L12L34\n" yields "L34".
  if (kind_ == kReaderAllflex && byte == reader_line::kAllflexStart) {
    Start(static_cast<char>(byte));
    return std::nullopt;
  }
  if (kind_ == kReaderDestron && byte == ' ') {
    Start(std::nullopt);
    return std::nullopt;
  }
  if (psion && byte == reader_line::kPsionStart) {
    Start(std::nullopt);
    return std::nullopt;
  }
  if (!inside_) {
    // Outside a line, a Destron digit opens one and is kept as its first character.
    if (kind_ == kReaderDestron && byte >= '0' && byte <= '9') Start(static_cast<char>(byte));
    return std::nullopt;
  }
  if (byte == line_end) {
    std::string line = std::move(line_);
    Reset();
    return line;
  }
  // The check runs before the push, so a line may reach exactly max_. The byte that would make it
  // max_ + 1 drops the line. For Allflex, the leading 'L' counts toward the 40.
  if (line_.size() >= max_) {  // over-long: drop it with the rest of it
    Reset();
    dropping_ = true;
    return std::nullopt;
  }
  line_.push_back(static_cast<char>(byte));
  return std::nullopt;
}

LineTag ApplyLineRule(int16_t kind, int16_t tag_format, std::string_view line) {
  LineTag tag;
  const size_t length = line.size();
  // For "L 208 000123456789" (18 characters), low reads "56789". Then end = 13 and begin = 7, so
  // high reads "001234" and gives 1234.
  tag.digits.low = AtolText(Last(line, 5));
  if (length > 5) {
    const size_t end = length - 5;
    const size_t begin = end > 6 ? end - 6 : 0;
    tag.digits.high = AtolText(line.substr(begin, end - begin));
  }
  tag.number = TagNumberRule(tag_format, tag.digits.high, tag.digits.low, 0);

  std::string text;
  if (kind == kReaderPsion) {
    text = tag_format == kTagFormat12Digits ? WithoutLeadingZeros(Last(line, 12)) : std::string(Last(line, 15));
  } else if (tag_format == kTagFormat12Digits) {
    // The first three characters are skipped before the zeros are stripped, so "0000012345"
    // becomes "0012345" and then "12345".
    text = WithoutLeadingZeros(length > 3 ? line.substr(3) : std::string_view());
  } else {
    text = std::string(line);
  }
  // The digits stand at the end of a line, so an over-long text keeps its end.
  tag.text = std::string(Last(text, reader_line::kTagTextMax));
  return tag;
}

}  // namespace veltrano::trugo
