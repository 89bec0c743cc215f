// printf-style formatting of a cell's text without C varargs: every argument
// travels with its type, and each conversion is checked against the argument
// it takes before anything is formatted. A conversion that does not fit its
// argument (a number for %s, a text for %d), too few or too many arguments,
// '*' widths, %n, %p and absurd widths make the whole call fail, instead of
// reading a wrong argument as the varargs form would.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace veltrano::trugo::grid {

class FormatArg {
 public:
  enum class Kind { kSigned, kUnsigned, kFloat, kText, kChar };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
  FormatArg(T value)  // NOLINT(google-explicit-constructor): arguments convert as printf's do
      : m_kind(std::is_signed_v<T> ? Kind::kSigned : Kind::kUnsigned), m_bytes(sizeof(T)) {
    if constexpr (std::is_signed_v<T>) {
      m_signed = value;
    } else {
      m_unsigned = value;
    }
  }
  FormatArg(bool value) : m_kind(Kind::kUnsigned), m_unsigned(value ? 1 : 0), m_bytes(sizeof(int)) {}
  FormatArg(char value) : m_kind(Kind::kChar), m_unsigned(static_cast<unsigned char>(value)), m_bytes(1) {}
  FormatArg(double value) : m_kind(Kind::kFloat), m_float(value) {}
  FormatArg(float value) : m_kind(Kind::kFloat), m_float(value) {}
  FormatArg(const std::string& text) : m_kind(Kind::kText), m_text(text) {}
  FormatArg(std::string_view text) : m_kind(Kind::kText), m_text(text) {}
  // A null pointer is refused when it is formatted, never read.
  FormatArg(const char* text) : m_kind(Kind::kText), m_text(text ? text : std::string_view()), m_null(!text) {}
  // Any other pointer has no conversion.
  template <class T>
  FormatArg(const T*) = delete;

  Kind kind() const { return m_kind; }
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;  // a signed value as its own width's bit pattern
  double AsFloat() const { return m_float; }
  std::string_view AsText() const { return m_text; }
  bool IsNullText() const { return m_null; }
  bool IsInteger() const { return m_kind != Kind::kFloat && m_kind != Kind::kText; }

 private:
  Kind m_kind;
  int64_t m_signed = 0;
  uint64_t m_unsigned = 0;
  double m_float = 0;
  std::string_view m_text;
  bool m_null = false;
  int m_bytes = 0;
};

// Formats `format` with `args` into `out`; false (and `out` untouched) when a
// conversion and its argument do not agree or the counts differ.
bool FormatCellString(std::string_view format, std::initializer_list<FormatArg> args,
                      std::string* out);

}  // namespace veltrano::trugo::grid
