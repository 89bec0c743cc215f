/*
 * Keeps a registry of keys and values in a text file in regedit's format, handled as a list of
 * parsed lines so that edits leave every other line as written. Each read call loads and parses
 * the whole file afresh through ReadWholeFile and ParseRegistryText. Each change goes through
 * ChangeFile, which takes the file's lock, edits the line list and writes it back with
 * JoinRegistryText and ReplaceFile. Key and value names match regardless of ASCII case, and the
 * five root keys always exist. Lines the parser could not read are reported as Corruption only
 * when they might be the key or value the call is about.
 */
#include "platform/registry/registry.h"

#include <cctype>
#include <cstdlib>
#include <functional>

#include "platform/registry/atomic_file.h"
#include "platform/registry/registry_text.h"

namespace veltrano::registry {
namespace {

using Kind = RegistryLine::Kind;

// Compares byte by byte after tolower, so only single-byte case differences are ignored; the cast
// keeps negative chars away from tolower.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// `candidate` is `key` itself or lies below it ("A\B" is below "A", "A2" is not).
bool IsSelfOrBelow(std::string_view candidate, std::string_view key) {
  if (candidate.size() == key.size()) return SameName(candidate, key);
  return candidate.size() > key.size() && candidate[key.size()] == '\\' && SameName(candidate.substr(0, key.size()), key);
}

// These five names exist without any key line in the file.
bool IsRootKey(std::string_view key) {
  for (std::string_view root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                "HKEY_CURRENT_CONFIG"}) {
    if (SameName(key, root)) return true;
  }
  return false;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

Status CheckKey(std::string_view key) {
  // An empty key, a leading or trailing backslash, two backslashes in a row, a line break or a
  // leading '-' is refused before the file is read.
  if (key.empty() || key.front() == '\\' || key.back() == '\\' || key.find("\\\\") != std::string_view::npos ||
      HasLineBreak(key) || key.front() == '-') {
    return Status::InvalidArgument("not a key path: \"" + std::string(key) + "\"");
  }
  return Status::Ok();
}

Status CheckValue(std::string_view name, const RegistryValue& value) {
  // A line break would end the line early and corrupt the file.
  if (HasLineBreak(name)) return Status::InvalidArgument("a value name cannot hold a line break");
  if (value.type == ValueType::kString && HasLineBreak(value.text)) {
    return Status::InvalidArgument("a registry text cannot hold a line break (value \"" + std::string(name) + "\")");
  }
  return Status::Ok();
}

Status CorruptionAt(const std::filesystem::path& file, const RegistryLine& line) {
  return Status::Corruption(file.string() + ":" + std::to_string(line.line_number) + ": " + line.error);
}

// A file that does not exist yet reads as an empty registry, in which only the root keys exist.
Result<RegistryText> Load(const std::filesystem::path& file) {
  Result<std::optional<std::string>> contents = atomicfile::ReadWholeFile(file);
  if (!contents.ok()) return contents.status();
  if (!contents->has_value()) return RegistryText();
  return ParseRegistryText(**contents);
}

// Whether the key exists; Corruption when it is not there but a malformed key
// line may be it.
Result<bool> FindKey(const RegistryText& text, std::string_view key, const std::filesystem::path& file) {
  // A key line for the key or for anything below it counts, so "[A\B]" alone makes A exist; a bad
  // key line matters only when no readable key line answers.
  if (IsRootKey(key)) return true;
  const RegistryLine* bad = nullptr;
  for (const RegistryLine& line : text.lines) {
    if (line.kind == Kind::kKey && IsSelfOrBelow(line.key, key)) return true;
    if (line.kind == Kind::kBadKey && bad == nullptr && IsSelfOrBelow(line.key, key)) bad = &line;
  }
  if (bad != nullptr) return CorruptionAt(file, *bad);
  return false;
}

// As FindKey, with a missing key as kNotFound.
Status RequireKey(const RegistryText& text, std::string_view key, const std::filesystem::path& file) {
  Result<bool> found = FindKey(text, key, file);
  if (!found.ok()) return found.status();
  if (!*found) return Status::NotFound("registry key not found: " + std::string(key) + " (in " + file.string() + ")");
  return Status::Ok();
}

// Matches the lines of exactly this key, unreadable ones included so that callers can report them.
// Lines under a bad key line and lines with an empty key are left out.
bool IsValueOf(const RegistryLine& line, std::string_view key) {
  return (line.kind == Kind::kValue || line.kind == Kind::kBadLine) && !line.under_bad_key && !line.key.empty() &&
         SameName(line.key, key);
}

bool HasName(const RegistryLine& line, std::string_view name) { return line.name && SameName(*line.name, name); }

// Gives an unterminated last line the file's line end, so that an appended line starts on a line
// of its own.
void EnsureLineEnd(RegistryText& text) {
  if (!text.lines.empty() && !text.lines.back().raw.empty() && text.lines.back().raw.back() != '\n') {
    text.lines.back().raw += text.line_end;
  }
}

RegistryLine MadeLine(Kind kind, std::string raw) {
  RegistryLine line;
  line.kind = kind;
  line.raw = std::move(raw);
  return line;
}

// Appends "[key]" (after the version line in a new file, and after a blank
// line as regedit separates keys); returns the index of the key line.
size_t AppendKey(RegistryText& text, std::string_view key) {
  // A file with no lines gets the version line first.
  if (text.lines.empty()) text.lines.push_back(MadeLine(Kind::kVersion, std::string(kVersionLine) + text.line_end));
  EnsureLineEnd(text);
  if (text.lines.back().kind != Kind::kBlank) text.lines.push_back(MadeLine(Kind::kBlank, text.line_end));
  RegistryLine line = MadeLine(Kind::kKey, FormatKeyLine(key, text.line_end));
  line.key = std::string(key);
  text.lines.push_back(std::move(line));
  return text.lines.size() - 1;
}

// Reads the file under its lock, lets `change` edit it and writes it back
// when `change` says it changed something.
Status ChangeFile(const std::filesystem::path& file, const std::function<Result<bool>(RegistryText&)>& change) {
  // The lock stays held through the read, the edit and the write, so a concurrent change cannot be
  // lost between them; a `change` that returns false leaves the file as it was.
  Result<atomicfile::FileLock> lock = atomicfile::FileLock::Acquire(file);
  if (!lock.ok()) return lock.status();
  Result<RegistryText> text = Load(file);
  if (!text.ok()) return text.status();
  Result<bool> changed = change(*text);
  if (!changed.ok()) return changed.status();
  if (!*changed) return Status::Ok();
  return atomicfile::ReplaceFile(file, JoinRegistryText(*text));
}

}  // namespace

RegistryValue RegistryValue::String(std::string text) {
  RegistryValue value;
  value.type = ValueType::kString;
  value.text = std::move(text);
  return value;
}

RegistryValue RegistryValue::Dword(uint32_t dword) {
  RegistryValue value;
  value.type = ValueType::kDword;
  value.dword = dword;
  return value;
}

RegistryValue RegistryValue::Binary(std::vector<uint8_t> bytes) {
  RegistryValue value;
  value.type = ValueType::kBinary;
  value.binary = std::move(bytes);
  return value;
}

Registry::Registry(std::filesystem::path file) : file_(std::move(file)) {}

Result<bool> Registry::KeyExists(std::string_view key) const {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  Result<RegistryText> text = Load(file_);
  if (!text.ok()) return text.status();
  return FindKey(*text, key, file_);
}

Result<std::optional<RegistryValue>> Registry::QueryValue(std::string_view key, std::string_view name) const {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  Result<RegistryText> text = Load(file_);
  if (!text.ok()) return text.status();
  if (Status found = RequireKey(*text, key, file_); !found.ok()) return found;
  const RegistryLine* bad = nullptr;
  for (const RegistryLine& line : text->lines) {
    if (!IsValueOf(line, key)) continue;
    // A readable match returns at once, even when an unreadable line came before it. An unreadable
    // line without a name could be any value, so it counts as a possible match too.
    if (line.kind == Kind::kValue && HasName(line, name)) return std::optional<RegistryValue>(line.value);
    // An unreadable line of this key may be the value asked for.
    if (line.kind == Kind::kBadLine && bad == nullptr && (!line.name || HasName(line, name))) bad = &line;
  }
  if (bad != nullptr) return CorruptionAt(file_, *bad);
  return std::optional<RegistryValue>();
}

Status Registry::CreateKey(std::string_view key) {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  return ChangeFile(file_, [&](RegistryText& text) -> Result<bool> {
    // A root key, or a key already implied by a deeper key line, needs no line, so the file is
    // left unwritten.
    if (IsRootKey(key)) return false;
    for (const RegistryLine& line : text.lines) {
      if (line.kind == Kind::kKey && IsSelfOrBelow(line.key, key)) return false;
    }
    AppendKey(text, key);
    return true;
  });
}

Status Registry::SetValue(std::string_view key, std::string_view name, const RegistryValue& value) {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  if (Status checked = CheckValue(name, value); !checked.ok()) return checked;
  return ChangeFile(file_, [&](RegistryText& text) -> Result<bool> {
    // Replace the value where it stands (a named unreadable line of it too),
    // keeping the spelling of its name.
    for (RegistryLine& line : text.lines) {
      if (IsValueOf(line, key) && HasName(line, name)) {
        std::string formatted = FormatValueLine(*line.name, value, text.line_end);
        // A replaced line keeps whether it ended with a line break: `formatted` ends with
        // line_end, which is cut off when the old line was the file's unterminated last line.
        bool ends_line = !line.raw.empty() && line.raw.back() == '\n';
        line.raw = ends_line ? formatted : formatted.substr(0, formatted.size() - text.line_end.size());
        line.kind = Kind::kValue;
        line.value = value;
        return true;
      }
    }
    // Otherwise add it behind the last value of the key's first key line.
    size_t insert_at = text.lines.size();
    bool found = false;
    for (size_t i = 0; i < text.lines.size(); ++i) {
      const RegistryLine& line = text.lines[i];
      if (!found) {
        if (line.kind == Kind::kKey && SameName(line.key, key)) {
          found = true;
          insert_at = i + 1;
        }
      } else if (line.kind == Kind::kKey || line.kind == Kind::kBadKey) {
        break;
      } else if (line.kind != Kind::kBlank) {
        insert_at = i + 1;
      }
    }
    // When the key has no key line of its own, as for a root key or one only implied by a deeper
    // key, a key line is appended and the value goes right after it.
    if (!found) insert_at = AppendKey(text, key) + 1;
    // Inserting at the end needs the current last line terminated first.
    if (insert_at == text.lines.size()) EnsureLineEnd(text);
    RegistryLine line = MadeLine(Kind::kValue, FormatValueLine(name, value, text.line_end));
    line.key = std::string(key);
    line.name = std::string(name);
    line.value = value;
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(line));
    return true;
  });
}

Result<std::vector<std::string>> Registry::EnumKeys(std::string_view key) const {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  Result<RegistryText> text = Load(file_);
  if (!text.ok()) return text.status();
  if (Status found = RequireKey(*text, key, file_); !found.ok()) return found;
  std::vector<std::string> names;
  for (const RegistryLine& line : text->lines) {
    if (line.kind != Kind::kKey && line.kind != Kind::kBadKey) continue;
    // Only key lines strictly below `key` count, and the first segment after it names the child:
    // for key A, the line "[A\B\C]" yields B. Children are merged ignoring case, and the first
    // spelling is kept.
    if (line.key.size() <= key.size() || !IsSelfOrBelow(line.key, key)) continue;
    // A bad key line below the key fails the whole listing, since it may stand for a child.
    if (line.kind == Kind::kBadKey) return CorruptionAt(file_, line);
    std::string_view rest = std::string_view(line.key).substr(key.size() + 1);
    std::string child(rest.substr(0, rest.find('\\')));
    bool known = false;
    for (const std::string& name : names) known = known || SameName(name, child);
    if (!known) names.push_back(std::move(child));
  }
  return names;
}

Result<std::vector<std::pair<std::string, RegistryValue>>> Registry::EnumValues(std::string_view key) const {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  Result<RegistryText> text = Load(file_);
  if (!text.ok()) return text.status();
  if (Status found = RequireKey(*text, key, file_); !found.ok()) return found;
  std::vector<std::pair<std::string, RegistryValue>> values;
  for (const RegistryLine& line : text->lines) {
    if (!IsValueOf(line, key)) continue;
    // Any unreadable line of the key fails the listing. Among values with the same name the first
    // is kept, as QueryValue also returns the first.
    if (line.kind == Kind::kBadLine) return CorruptionAt(file_, line);
    bool known = false;
    for (const auto& [name, value] : values) known = known || SameName(name, *line.name);
    if (!known) values.emplace_back(*line.name, line.value);
  }
  return values;
}

Status Registry::DeleteValue(std::string_view key, std::string_view name) {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  return ChangeFile(file_, [&](RegistryText& text) -> Result<bool> {
    // The key check runs on the text read under the lock. Every line of the key with that name is
    // removed, repeats included, and NotFound is returned when there was none.
    if (Status found = RequireKey(text, key, file_); !found.ok()) return found;
    size_t before = text.lines.size();
    std::erase_if(text.lines, [&](const RegistryLine& line) { return IsValueOf(line, key) && HasName(line, name); });
    if (text.lines.size() == before) {
      return Status::NotFound("registry value not found: " + std::string(key) + "\\" + std::string(name) + " (in " +
                              file_.string() + ")");
    }
    return true;
  });
}

Status Registry::DeleteTree(std::string_view key) {
  if (Status checked = CheckKey(key); !checked.ok()) return checked;
  return ChangeFile(file_, [&](RegistryText& text) -> Result<bool> {
    // A key line and everything up to the next key line go together.
    bool deleting = false;
    bool found = false;
    std::vector<RegistryLine> kept;
    for (RegistryLine& line : text.lines) {
      if (line.kind == Kind::kKey || line.kind == Kind::kBadKey) {
        deleting = IsSelfOrBelow(line.key, key);
        found = found || deleting;
      }
      if (!deleting) kept.push_back(std::move(line));
    }
    text.lines = std::move(kept);
    // A root key with no lines of its own is not an error; `found` is then false, which leaves the
    // file unwritten.
    if (!found && !IsRootKey(key)) {
      return Status::NotFound("registry key not found: " + std::string(key) + " (in " + file_.string() + ")");
    }
    return found;
  });
}

std::filesystem::path DesktopRegistryFile() {
  // VELTRANO_REGISTRY names the file outright. Otherwise an absolute XDG_CONFIG_HOME is used, a
  // relative one being ignored as the XDG base directory rules require; after that comes
  // HOME/.config, or ./.config when HOME is unset.
  const char* explicit_file = std::getenv("VELTRANO_REGISTRY");
  if (explicit_file != nullptr && *explicit_file != '\0') return explicit_file;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  if (config != nullptr && *config == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return folder / "veltrano" / "registry.reg";
}

}  // namespace veltrano::registry
