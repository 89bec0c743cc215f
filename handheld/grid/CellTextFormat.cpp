/*
 * Walks a printf-style format by hand. Plain characters are copied as they are. Each conversion is
 * rebuilt as a new spec from its flags, width and precision plus a fixed long long size, and
 * handed with exactly one typed argument to snprintf. Arguments are used in list order. Before
 * anything is formatted, each conversion checks its argument's kind. A mismatch, an unknown
 * conversion, a format that ends after '%', or a missing or leftover argument returns false before
 * `out` is assigned.
 */
#include "handheld/grid/CellTextFormat.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace veltrano::trugo::grid {

namespace {

// Widths and precisions beyond this are refused: no cell shows them, and
// they would only make a huge string.
constexpr int kMaxWidth = 1024;

// Reads a run of decimal digits at *i and moves *i past them. When there are no digits, *value is
// left alone, so the caller's -1 still means not given. It fails as soon as the running value
// passes kMaxWidth: '1025' fails at its fourth digit, which also keeps the int from overflowing on
// long digit runs.
bool ReadNumber(std::string_view format, size_t* i, int* value) {
  int n = 0;
  bool any = false;
  while (*i < format.size() && format[*i] >= '0' && format[*i] <= '9') {
    n = n * 10 + (format[*i] - '0');
    if (n > kMaxWidth) return false;
    ++*i;
    any = true;
  }
  if (any) *value = n;
  return true;
}

// Formats in two passes: first a sizing call with no buffer, then a write into a buffer one byte
// longer for the terminator, which is not appended. A size of zero or an encoding error adds
// nothing.
template <class T>
void Append(std::string* out, const std::string& spec, T value) {
  const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (size <= 0) return;
  std::vector<char> buffer(static_cast<size_t>(size) + 1);
  std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
  out->append(buffer.data(), static_cast<size_t>(size));
}

}  // namespace

// An unsigned value above INT64_MAX comes back negative, so %d of UINT64_MAX prints -1.
int64_t FormatArg::AsSigned() const {
  if (m_kind == Kind::kSigned) return m_signed;
  return static_cast<int64_t>(m_unsigned);
}

// A signed value is masked to its own byte width: an int8_t of -1 gives 0xFF for %x, not sixteen
// F's. Eight-byte values skip the mask, since shifting a 64-bit one by 64 is undefined.
uint64_t FormatArg::AsUnsigned() const {
  if (m_kind != Kind::kSigned) return m_unsigned;
  const auto bits = static_cast<uint64_t>(m_signed);
  return m_bytes >= 8 ? bits : bits & ((uint64_t{1} << (8 * m_bytes)) - 1);
}

bool FormatCellString(std::string_view format, std::initializer_list<FormatArg> args,
                      std::string* out) {
  std::string text;
  const FormatArg* next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i++];
    if (c != '%') {
      text.push_back(c);
      continue;
    }
    // '%%' writes one '%' and uses no argument.
    if (i < format.size() && format[i] == '%') {
      text.push_back('%');
      ++i;
      continue;
    }
    std::string flags;
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
      flags.push_back(format[i++]);
    }
    int width = -1;
    int precision = -1;
    // A leading zero has already been taken as the '0' flag, so '%05d' gives flags "0" and width
    // 5.
    if (!ReadNumber(format, &i, &width)) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A bare '.' means precision 0, so '%.f' prints no decimals.
      precision = 0;
      if (!ReadNumber(format, &i, &precision)) return false;
    }
    // Size prefixes say nothing here: each argument carries its own size.
    while (i < format.size() && std::string_view("hlLqjzt").find(format[i]) != std::string_view::npos) ++i;
    // The I64 and I32 size prefixes are skipped like the single-letter ones.
    if (format.substr(i, 3) == "I64" || format.substr(i, 3) == "I32") i += 3;
    // A trailing '%' with nothing after it, or no argument left for this conversion, fails here. A
    // '*' reaches the switch as the conversion and fails there.
    if (i >= format.size() || next == args.end()) return false;
    const char conversion = format[i++];
    const FormatArg& arg = *next++;
    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    switch (conversion) {
      case 'd':
      case 'i':
        if (!arg.IsInteger()) return false;
        Append(&text, spec + "lld", static_cast<long long>(arg.AsSigned()));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (!arg.IsInteger()) return false;
        // The conversion letter itself is appended, so '%08x' becomes '%08llx'.
        Append(&text, spec + "ll" + conversion, static_cast<unsigned long long>(arg.AsUnsigned()));
        break;
      case 'c':
        if (!arg.IsInteger()) return false;
        // %c takes only the low byte of any integer argument: 0x141 prints 'A'.
        Append(&text, spec + "c", static_cast<int>(static_cast<unsigned char>(arg.AsUnsigned())));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        if (arg.kind() != FormatArg::Kind::kFloat) return false;
        Append(&text, spec + conversion, arg.AsFloat());
        break;
      case 's': {
        if (arg.kind() != FormatArg::Kind::kText || arg.IsNullText()) return false;
        // The text may hold no terminating zero: hand it over as a copy.
        const std::string copy(arg.AsText());
        Append(&text, spec + "s", copy.c_str());
        break;
      }
      default:
        return false;  // %n, %p, '*' and anything unknown
    }
  }
  // Leftover arguments also fail, even though all the text was built.
  if (next != args.end()) return false;
  *out = std::move(text);
  return true;
}

}  // namespace veltrano::trugo::grid
