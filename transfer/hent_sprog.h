// The language texts of the transfer server. HentSprog binds the text
// library of a language at run time ("<program folder><code>.dll", falling
// back to "GB.dll"), resolves its export HentTekst by name and hands out
// text number 0-63. Without a bound library a built-in English table
// answers. The binding is process-wide: SharedHentSprog() serves every form,
// so a language switch holds for the whole process.
#pragma once

#include <cstdint>
#include <string>

namespace veltrano::transfer {

class HentSprog {
 public:
  // Traces "HentSprog::HentSprog" and binds "GB".
  HentSprog();
  // Traces "HentSprog::~HentSprog" and releases the library.
  ~HentSprog();
  HentSprog(const HentSprog&) = delete;
  HentSprog& operator=(const HentSprog&) = delete;

  // Binds the library of `code` (8-bit text). A code holding a path
  // separator, a drive colon or ".." is never put into a path: the fallback
  // "GB.dll" is loaded instead. Returns whether HentTekst is bound afterwards.
  // When no library loads at all: three trace lines and one message box.
  bool setSprog(const std::string& code);

  // Text number `index` (8-bit, Windows ANSI) in the bound language.
  std::string text(int16_t index) const;

  // The same text as UTF-8, for windows and dialogs.
  std::string Utf8(int16_t index) const;

  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

// The process-wide instance, created with code "GB" on the first call and
// never destroyed (the library stays loaded while the process runs).
HentSprog& SharedHentSprog();

// The built-in table's entry (entry 1 reads "Done array"; out of range: 46).
std::string BuiltInText(int16_t index);

// True when `code` may be used as a file-name part.
bool IsPlainLanguageCode(const std::string& code);

}  // namespace veltrano::transfer
