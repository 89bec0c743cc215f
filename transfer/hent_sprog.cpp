/*
 * Binds language text libraries with dlopen and reads texts through their HentTekst export. Every
 * HentSprog object works on one static Binding, so setSprog or the destructor on any object
 * changes what all the others read, and text() uses whichever library was bound last. When no
 * library or no export is bound, text() traces and answers from the compiled English table through
 * BuiltInText.
 */
#include "transfer/hent_sprog.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/codepage/codepage.h"
#include "textlib/hent_tekst.h"
#include "textlib/text_table.h"
#include "transfer/message_host.h"
#include "transfer/program_folder.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

// Shared by every HentSprog object, as the library handle is one per process.
struct Binding {
  void* module = nullptr;
  HentTekstFunc dll_func = nullptr;
};

// A function-local static, built on first use; every HentSprog reaches the same Binding through
// it.
Binding& TheBinding() {
  static Binding binding;
  return binding;
}

// Both fields are reset, so after a release text() sees a null function and falls back to the
// built-in table.
void Release(Binding& binding) {
  if (binding.module != nullptr) dlclose(binding.module);
  binding.module = nullptr;
  binding.dll_func = nullptr;
}

}  // namespace

bool IsPlainLanguageCode(const std::string& code) {
  // Rejects '/', '\\', ':' and "..", so an accepted code can only name a file directly in the
  // program folder.
  return code.find_first_of("/\\:") == std::string::npos && code.find("..") == std::string::npos;
}

std::string BuiltInText(int16_t index) {
  if (index == 1) return "Done array";
  // Any index outside 0 to kTextCount-1, negatives included, gets the kOutOfRangeText entry.
  if (index < 0 || index >= textlib::kTextCount) return textlib::kEnglishTexts[textlib::kOutOfRangeText];
  return textlib::kEnglishTexts[static_cast<size_t>(index)];
}

HentSprog::HentSprog() {
  WriteTrace("HentSprog::HentSprog");
  setSprog("GB");
}

HentSprog::~HentSprog() {
  WriteTrace("HentSprog::~HentSprog");
  // Releases the shared binding, so destroying any HentSprog also unbinds the texts of every other
  // object.
  Release(TheBinding());
}

bool HentSprog::setSprog(const std::string& code) {
  code_ = code;
  const std::string folder = ProgramFolder();
  std::string path = folder + code + ".dll";
  Binding& binding = TheBinding();
  Release(binding);
  // A code that fails the check is never loaded; module stays null and the GB fallback below is
  // tried.
  if (IsPlainLanguageCode(code)) binding.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (binding.module == nullptr) {
    path = folder + "GB.dll";
    binding.module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (binding.module != nullptr) {
    binding.dll_func = reinterpret_cast<HentTekstFunc>(dlsym(binding.module, "HentTekst"));
    // A library without HentTekst stays loaded, but dll_func is null, so text() answers from the
    // built-in table.
    return binding.dll_func != nullptr;
  }
  std::error_code error;
  // path now holds the GB path, so the traces and the message name the fallback file.
  const bool exists = std::filesystem::exists(path, error);
  WriteTrace("HentSprog::setSprog kan ikke loade sprog dll");
  WriteTrace("LoadLibrary kaldes med sti: " + path);
  WriteTrace("FileExists(" + path + ") returnerer " + (exists ? "true" : "false"));
  ShowMessage("File " + path + " missing\n", "Error LoadLibrary", kMbOk);
  return false;
}

std::string HentSprog::text(int16_t index) const {
  const Binding& binding = TheBinding();
  if (binding.dll_func != nullptr) {
    // 201 zeroed bytes while the library is told 200; clamping count to 0..200 keeps a negative or
    // oversized return from reading past the buffer.
    std::vector<char> buffer(201, '\0');
    int32_t count = binding.dll_func(index, buffer.data(), 200);
    count = std::clamp(count, 0, 200);
    return std::string(buffer.data(), static_cast<size_t>(count));
  }
  WriteTrace("dllFunc == NULL, i HentSprog::text");
  return BuiltInText(index);
}

std::string HentSprog::Utf8(int16_t index) const {
  return codepage::ToUtf8(text(index), codepage::CodePage::kCp1252);
}

HentSprog& SharedHentSprog() {
  // Allocated with new and never deleted, so no destructor runs at exit to release the binding.
  static HentSprog* shared = new HentSprog();  // never destroyed: the library stays bound
  return *shared;
}

}  // namespace veltrano::transfer
