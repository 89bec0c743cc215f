/*
 * Runs Registry against real files in a fresh temporary folder: each test writes exact file bytes
 * through the fixture, builds a Registry on that path and checks the results against exact values
 * or exact file bytes. Reading is checked on a hand-written export; writing is checked by round
 * trips and by byte-for-byte comparison of the rewritten file. Other tests cover the split between
 * missing keys and missing values, malformed lines, a cross product of awkward files, keys and
 * names, two processes writing at once, and how DesktopRegistryFile follows the environment.
 */
#include "platform/registry/registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::registry {
namespace {

// Full path of the key that kHandWritten gives values and two subkeys; most tests build their
// paths from it.
constexpr char kTrugo[] = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo";

// Each test gets its own TempDir. folder_ is declared before file_ so it already exists when
// file_'s initializer uses it, since members are built in declaration order.
class RegistryTest : public testing::Test {
 protected:
  void WriteFile(const std::string& text) { testsupport::WriteFileBytes(file_, text); }
  std::string ReadFile() const { return testsupport::ReadFileBytes(file_); }

  testsupport::TempDir folder_;
  // Only a path: no file exists until a test writes one or a Registry call creates it.
  std::filesystem::path file_ = folder_ / "registry.reg";
};

// A file as someone would write it by hand (or regedit would export it).
const char kHandWritten[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; settings of the handheld\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo]\r\n"
    "@=\"default text\"\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\Trugo\\\\\"\r\n"
    "\"Quote\"=\"say \\\"hi\\\" to S\xF8ren\"\r\n"
    "\"Port\"=dword:00003039\r\n"
    "\"Blob\"=hex:00,01,7f,80,ff\r\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17,18,19\r\n"
    "\"Empty\"=hex:\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\VeltSync]\r\n"
    "\"Ip\"=\"192.168.1.10\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\Feeding]\r\n"
    "\"Node\"=dword:FFFFFFFF\r\n";

// Every line type is decoded to the exact value, with CRLF line ends, a comment, a default value,
// escapes, an 8-bit byte and a hex value continued on a second line.
TEST_F(RegistryTest, ReadsAHandWrittenFileExactly) {
  WriteFile(kHandWritten);
  Registry registry(file_);
  std::vector<uint8_t> long_bytes;
  // Bytes 0x00 to 0x19, 26 in all: 22 (00 to 15) on the first "Long" line and 4 (16 to 19) on its
  // continuation line.
  for (uint8_t i = 0; i < 0x1a; ++i) long_bytes.push_back(i);
  // The file's doubled backslashes and \" read back as single characters, dword:00003039 is 12345,
  // and the unnamed value comes first under the name "".
  const std::vector<std::pair<std::string, RegistryValue>> expected = {
      {"", RegistryValue::String("default text")},
      {"Path", RegistryValue::String("C:\\Program Files\\Trugo\\")},
      {"Quote", RegistryValue::String("say \"hi\" to S\xF8ren")},
      {"Port", RegistryValue::Dword(12345)},
      {"Blob", RegistryValue::Binary({0x00, 0x01, 0x7f, 0x80, 0xff})},
      {"Long", RegistryValue::Binary(long_bytes)},
      {"Empty", RegistryValue::Binary({})},
  };
  auto values = registry.EnumValues(kTrugo);
  ASSERT_TRUE(values.ok()) << values.status().ToString();
  EXPECT_EQ(*values, expected);

  auto keys = registry.EnumKeys(kTrugo);
  ASSERT_TRUE(keys.ok());
  // File order, not sorted: VeltSync is listed before Feeding.
  EXPECT_EQ(*keys, (std::vector<std::string>{"VeltSync", "Feeding"}));

  // Names match whatever their case.
  auto port = registry.QueryValue("hkey_local_machine\\SOFTWARE\\veltrano\\trugo", "PORT");
  // The key path and the value name are both given in a different case from the file.
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(*port, RegistryValue::Dword(12345));
  auto node = registry.QueryValue(std::string(kTrugo) + "\\Feeding", "Node");
  ASSERT_TRUE(node.ok());
  // The largest dword, eight F digits, reads back without overflow.
  EXPECT_EQ(*node, RegistryValue::Dword(0xFFFFFFFF));

  // Parent keys exist through their subkeys.
  EXPECT_TRUE(*registry.KeyExists("HKEY_LOCAL_MACHINE\\Software\\Veltrano"));
  // Software has no key line of its own; its one child, Veltrano, comes from the key lines below
  // it and is listed once.
  EXPECT_EQ(*registry.EnumKeys("HKEY_LOCAL_MACHINE\\Software"), std::vector<std::string>{"Veltrano"});
}

// A missing value in an existing key is ok with nullopt; a missing key is kNotFound for every
// reading call.
TEST_F(RegistryTest, MissingKeyDiffersFromMissingValue) {
  WriteFile(kHandWritten);
  Registry registry(file_);
  auto missing_value = registry.QueryValue(kTrugo, "NoSuchValue");
  ASSERT_TRUE(missing_value.ok());
  EXPECT_FALSE(missing_value->has_value());

  auto missing_key = registry.QueryValue(std::string(kTrugo) + "\\NoSuchKey", "Ip");
  ASSERT_FALSE(missing_key.ok());
  EXPECT_TRUE(missing_key.status().IsNotFound());
  EXPECT_FALSE(*registry.KeyExists(std::string(kTrugo) + "\\NoSuchKey"));
  EXPECT_TRUE(registry.EnumValues(std::string(kTrugo) + "\\NoSuchKey").status().IsNotFound());
  EXPECT_TRUE(registry.EnumKeys(std::string(kTrugo) + "\\NoSuchKey").status().IsNotFound());

  // "Trugo" is not a parent of "Trug".
  EXPECT_FALSE(*registry.KeyExists("HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trug"));

  // A missing file is an empty registry.
  Registry empty(folder_ / "none.reg");
  // An absent file reads as empty, except that the predefined root still exists.
  EXPECT_FALSE(*empty.KeyExists(kTrugo));
  EXPECT_TRUE(empty.QueryValue(kTrugo, "Ip").status().IsNotFound());
  EXPECT_TRUE(*empty.KeyExists("HKEY_LOCAL_MACHINE"));
}

// SetValue has to create the folders a/b on the way to the file.
TEST_F(RegistryTest, WritesAndReadsBackEveryTypeInANewFolder) {
  std::filesystem::path nested = folder_ / "a" / "b" / "registry.reg";
  Registry registry(nested);
  std::vector<uint8_t> long_bytes(300);
  // i * 7 wraps modulo 256 in the cast, e.g. i = 37 gives 259 and stores 3; 300 bytes force many
  // continuation lines.
  for (size_t i = 0; i < long_bytes.size(); ++i) long_bytes[i] = static_cast<uint8_t>(i * 7);
  // The set includes an empty text, and a name holding a quote and a trailing backslash, which
  // must be escaped on write and unescaped on read.
  const std::vector<std::pair<std::string, RegistryValue>> values = {
      {"", RegistryValue::String("default")},
      {"Text", RegistryValue::String("back\\slash \"quoted\" \xE6\xF8\xE5")},
      {"Odd \"name\\", RegistryValue::String("")},
      {"Count", RegistryValue::Dword(0xDEADBEEF)},
      {"Long", RegistryValue::Binary(long_bytes)},
  };
  for (const auto& [name, value] : values) ASSERT_TRUE(registry.SetValue(kTrugo, name, value).ok()) << name;
  auto read = registry.EnumValues(kTrugo);
  ASSERT_TRUE(read.ok()) << read.status().ToString();
  EXPECT_EQ(*read, values);

  // A new file starts with the version header, and every physical line of the 300-byte hex value
  // stays within 80 columns.
  std::istringstream in(testsupport::ReadFileBytes(nested));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "Windows Registry Editor Version 5.00");
  while (std::getline(in, line)) EXPECT_LE(line.size(), 80u) << line;

  // Overwriting changes the value in place, also its type.
  ASSERT_TRUE(registry.SetValue(kTrugo, "COUNT", RegistryValue::String("now text")).ok());
  // "COUNT" above matched the existing "Count", so this read returns the new string instead of the
  // old dword.
  auto count = registry.QueryValue(kTrugo, "Count");
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, RegistryValue::String("now text"));
  // Index 3 is where "Count" was first set, so the overwrite kept both its place and its original
  // spelling.
  EXPECT_EQ(registry.EnumValues(kTrugo)->at(3).first, "Count");  // keeps its spelling and place
}

// A write must leave every byte outside the changed line as it was, including the comment, the
// blank lines and the CRLF ends.
TEST_F(RegistryTest, ChangingOneValueKeepsEveryOtherByte) {
  WriteFile(kHandWritten);
  Registry registry(file_);
  ASSERT_TRUE(registry.SetValue(std::string(kTrugo) + "\\VeltSync", "Ip", RegistryValue::String("10.0.0.1")).ok());
  std::string expected = kHandWritten;
  expected.replace(expected.find("192.168.1.10"), 12, "10.0.0.1");
  EXPECT_EQ(ReadFile(), expected);

  // A new value goes behind the last value of its key, with the file's line ends.
  ASSERT_TRUE(registry.SetValue(std::string(kTrugo) + "\\VeltSync", "Port", RegistryValue::Dword(1)).ok());
  // 17 is the length of the Ip line with its CRLF (4 + 1 + 10 + 2), so the new line lands right
  // after it, before the blank line.
  expected.insert(expected.find("\"Ip\"=\"10.0.0.1\"\r\n") + 17, "\"Port\"=dword:00000001\r\n");
  EXPECT_EQ(ReadFile(), expected);
}

// CreateKey on a file that does not exist yet creates it.
TEST_F(RegistryTest, CreateKeyAndDeleteValue) {
  Registry registry(file_);
  ASSERT_TRUE(registry.CreateKey(std::string(kTrugo) + "\\Empty").ok());
  EXPECT_TRUE(*registry.KeyExists(std::string(kTrugo) + "\\Empty"));
  EXPECT_TRUE(registry.EnumValues(std::string(kTrugo) + "\\Empty")->empty());
  std::string before = ReadFile();
  // kTrugo already exists through the Empty subkey, so CreateKey must not add a key line; the
  // bytes stay the same.
  ASSERT_TRUE(registry.CreateKey(kTrugo).ok());  // exists through its subkey
  EXPECT_EQ(ReadFile(), before);

  ASSERT_TRUE(registry.SetValue(kTrugo, "A", RegistryValue::Dword(1)).ok());
  // Deletion matches the name case-insensitively: "a" removes "A".
  ASSERT_TRUE(registry.DeleteValue(kTrugo, "a").ok());
  EXPECT_FALSE(registry.QueryValue(kTrugo, "A")->has_value());
  EXPECT_TRUE(registry.DeleteValue(kTrugo, "A").IsNotFound());
  EXPECT_TRUE(registry.DeleteValue(std::string(kTrugo) + "\\Missing", "A").IsNotFound());

  // An empty path, a leading or trailing backslash, an empty path part and a line break are all
  // refused before anything is written.
  for (const char* bad : {"", "\\Lead", "Trail\\", "Two\\\\Slashes", "Line\nBreak"}) {
    EXPECT_EQ(registry.CreateKey(bad).kind(), StatusKind::kInvalidArgument) << bad;
  }
  EXPECT_EQ(registry.SetValue(kTrugo, "X", RegistryValue::String("two\nlines")).kind(), StatusKind::kInvalidArgument);
}

// The deleted keys are Key, Key\Sub and Key\Sub\Deeper. Key2 and Keys only begin with the same
// letters and must survive.
TEST_F(RegistryTest, DeleteTreeKeepsSiblingsThatShareAPrefix) {
  Registry registry(file_);
  const std::string base = "HKEY_LOCAL_MACHINE\\Software\\Test";
  ASSERT_TRUE(registry.SetValue(base + "\\Key", "v", RegistryValue::Dword(1)).ok());
  ASSERT_TRUE(registry.SetValue(base + "\\Key\\Sub", "v", RegistryValue::Dword(2)).ok());
  ASSERT_TRUE(registry.SetValue(base + "\\Key\\Sub\\Deeper", "v", RegistryValue::Dword(3)).ok());
  ASSERT_TRUE(registry.SetValue(base + "\\Key2", "v", RegistryValue::Dword(4)).ok());
  ASSERT_TRUE(registry.SetValue(base + "\\Keys\\Sub", "v", RegistryValue::Dword(5)).ok());

  // The path is given as "KEY", so DeleteTree matches it case-insensitively.
  ASSERT_TRUE(registry.DeleteTree(base + "\\KEY").ok());
  EXPECT_FALSE(*registry.KeyExists(base + "\\Key"));
  EXPECT_FALSE(*registry.KeyExists(base + "\\Key\\Sub"));
  EXPECT_EQ(*registry.QueryValue(base + "\\Key2", "v"), RegistryValue::Dword(4));
  EXPECT_EQ(*registry.QueryValue(base + "\\Keys\\Sub", "v"), RegistryValue::Dword(5));
  // Keys exists only through Keys\Sub, and it follows Key2 because it was written later.
  EXPECT_EQ(*registry.EnumKeys(base), (std::vector<std::string>{"Key2", "Keys"}));
  // A second delete of the same tree finds nothing.
  EXPECT_TRUE(registry.DeleteTree(base + "\\Key").IsNotFound());
}

TEST_F(RegistryTest, MalformedLinesAreReportedWhereNeededAndKept) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\A]\n"
      "\"Good\"=dword:00000001\n"
      "\"Port\"=dword:zz\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\B]\n"
      "\"Ip\"=\"1.2.3.4\"\n"
      "this line is garbage\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\C\n"
      "\"Lost\"=dword:00000002\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\D]\n"
      "\"Fine\"=\"yes\"\n";
  WriteFile(text);
  Registry registry(file_);
  auto port = registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\A", "Port");
  ASSERT_FALSE(port.ok());
  EXPECT_EQ(port.status().kind(), StatusKind::kCorruption);
  // The message names the file and the line, and mentions the value type that failed.
  EXPECT_NE(port.status().message().find(file_.string() + ":5:"), std::string::npos) << port.status().message();
  EXPECT_NE(port.status().message().find("dword"), std::string::npos);

  // The readable value beside it, and other keys, still read.
  EXPECT_EQ(*registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\A", "Good"), RegistryValue::Dword(1));
  EXPECT_EQ(*registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\D", "Fine"), RegistryValue::String("yes"));
  EXPECT_EQ(registry.EnumValues("HKEY_LOCAL_MACHINE\\Software\\D")->size(), 1u);

  // A nameless garbage line may be any value of its key.
  auto ip = registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\B", "Ip");
  // Ip is found on its own readable line, although garbage follows in the same key.
  ASSERT_TRUE(ip.ok());
  EXPECT_EQ(*ip, RegistryValue::String("1.2.3.4"));
  auto other = registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\B", "Other");
  EXPECT_NE(other.status().message().find(file_.string() + ":9:"), std::string::npos) << other.status().message();
  EXPECT_EQ(registry.EnumValues("HKEY_LOCAL_MACHINE\\Software\\B").status().kind(), StatusKind::kCorruption);

  // The broken key line hides only its own key.
  auto lost = registry.KeyExists("HKEY_LOCAL_MACHINE\\Software\\C");
  EXPECT_NE(lost.status().message().find(file_.string() + ":11:"), std::string::npos) << lost.status().message();
  EXPECT_EQ(registry.EnumKeys("HKEY_LOCAL_MACHINE\\Software").status().kind(), StatusKind::kCorruption);
  // E cannot be what the broken line names, so it simply does not exist.
  EXPECT_FALSE(*registry.KeyExists("HKEY_LOCAL_MACHINE\\Software\\E"));

  // A write elsewhere keeps the malformed lines byte for byte.
  ASSERT_TRUE(registry.SetValue("HKEY_LOCAL_MACHINE\\Software\\D", "More", RegistryValue::Dword(7)).ok());
  // The new value goes after D's last value with the file's "\n" ends; every malformed line is
  // still in the file unchanged.
  EXPECT_EQ(ReadFile(), text + "\"More\"=dword:00000007\n");

  // Setting the broken value mends its line.
  ASSERT_TRUE(registry.SetValue("HKEY_LOCAL_MACHINE\\Software\\A", "Port", RegistryValue::Dword(80)).ok());
  // The unreadable "Port" line is replaced by a line the parser can read.
  EXPECT_EQ(*registry.QueryValue("HKEY_LOCAL_MACHINE\\Software\\A", "Port"), RegistryValue::Dword(80));
}

// Whatever else the file holds, the value a SetValue stored is what
// QueryValue finds afterwards, and the lines around it keep their meaning.
TEST_F(RegistryTest, AStoredValueIsFoundAgainWhateverTheFileHolds) {
  // The loops cover 7 files, 3 keys and 6 names, 126 cases. Each case rewrites the file first, so
  // cases do not affect one another.
  const std::string k = "HKEY_LOCAL_MACHINE\\Software\\K";
  const std::string l = "HKEY_LOCAL_MACHINE\\Software\\L";
  const std::string files[] = {
      "",
      // A hex line ending in two backslashes, then the next key.
      "[" + k + "]\n\"Blob\"=hex:01,02,\\\\\n[" + l + "]\n\"V\"=dword:00000001\n",
      // A continuation left open before a blank line, and at the end.
      "[" + k + "]\n\"Blob\"=hex:01,\\\n\n[" + l + "]\n\"V\"=dword:00000001\n",
      "[" + k + "]\r\n\"Blob\"=hex:01,\\",
      "[" + k + "\n\"V\"=dword:2\n",  // a key line without its "]"
      "[" + k + "]\r\ngarbage\r\n\"V\"=dword:zz\r\n",
      "[" + k + "]\r\"V\"=dword:3\r",  // CR alone: one long line
  };
  // The keys add a trailing blank and a path part with blanks and a "]", which must survive the
  // brackets of a key line.
  const std::string keys[] = {k, k + " ", k + "\\ Sub ]"};
  // One name looks like hex data that ends in a continuation backslash, so the parser must read
  // the quoted name before deciding whether the line continues.
  const std::string names[] = {"", "V", "a=b", "x\"=hex:01,\\", " spaced ", "Blob"};
  std::vector<uint8_t> long_bytes(100, 0xa5);
  const RegistryValue values[] = {RegistryValue::String("ends in \\"), RegistryValue::Dword(7),
                                  RegistryValue::Binary(long_bytes)};
  Registry registry(file_);
  for (const std::string& file : files) {
    for (const std::string& key : keys) {
      for (size_t i = 0; i < std::size(names); ++i) {
        const std::string& name = names[i];
        const RegistryValue& value = values[i % std::size(values)];  // "a=b" gets the long binary
        SCOPED_TRACE(testing::PrintToString(file) + " [" + key + "] \"" + name + "\"");
        WriteFile(file);
        ASSERT_TRUE(registry.SetValue(key, name, value).ok());
        auto read = registry.QueryValue(key, name);
        ASSERT_TRUE(read.ok()) << read.status().ToString();
        EXPECT_EQ(*read, value);
        // This check runs only for the files that contain the key l.
        if (file.find(l) != std::string::npos) {
          // The key after a broken hex line is not swallowed by it.
          EXPECT_EQ(*registry.QueryValue(l, "V"), RegistryValue::Dword(1));
        }
      }
    }
  }
}

// Each process writes 60 values under its own names. All 120 must be present at the end, which
// fails if one writer's read-modify-write overwrote the other's.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWrites = 60;
  const std::string key = std::string(kTrugo) + "\\Shared";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Registry registry(file_);
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
      if (!registry.SetValue(key, "child" + std::to_string(i), RegistryValue::Dword(static_cast<uint32_t>(i))).ok()) {
        ++failures;
      }
    }
    // _exit ends the child without running the test framework's exit handlers a second time in the
    // copied process.
    _exit(failures == 0 ? 0 : 1);
  }
  Registry registry(file_);
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_TRUE(registry.SetValue(key, "parent" + std::to_string(i), RegistryValue::Dword(static_cast<uint32_t>(i))).ok());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto values = registry.EnumValues(key);
  ASSERT_TRUE(values.ok()) << values.status().ToString();
  // Exactly 120 values: each process's 60 writes all survive.
  EXPECT_EQ(values->size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i) {
    for (const char* who : {"child", "parent"}) {
      auto value = registry.QueryValue(key, who + std::to_string(i));
      ASSERT_TRUE(value.ok() && value->has_value()) << who << i;
      EXPECT_EQ(**value, RegistryValue::Dword(static_cast<uint32_t>(i)));
    }
  }
  // No temporary files left behind.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    // After both writers finish, the folder may hold only the registry file and its lock file.
    EXPECT_TRUE(entry.path() == file_ || entry.path().extension() == ".lock") << entry.path();
  }
}

// Covers the three choices in order: the explicit variable, then XDG_CONFIG_HOME, then HOME plus
// .config.
TEST(DesktopRegistryFileTest, FollowsTheEnvironment) {
  const char* saved_registry = std::getenv("VELTRANO_REGISTRY");
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate the pointers that getenv
  // returned.
  std::string keep_registry = saved_registry ? saved_registry : "";
  std::string keep_config = saved_config ? saved_config : "";
  std::string keep_home = saved_home ? saved_home : "";

  setenv("VELTRANO_REGISTRY", "/x/own.reg", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(DesktopRegistryFile(), "/x/own.reg");
  unsetenv("VELTRANO_REGISTRY");
  EXPECT_EQ(DesktopRegistryFile(), "/cfg/veltrano/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/farmer", 1);
  EXPECT_EQ(DesktopRegistryFile(), "/home/farmer/.config/veltrano/registry.reg");

  // A variable that was unset before the test is unset again, not set to an empty string.
  auto restore = [](const char* name, const char* saved, const std::string& value) {
    if (saved != nullptr) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  restore("VELTRANO_REGISTRY", saved_registry, keep_registry);
  restore("XDG_CONFIG_HOME", saved_config, keep_config);
  restore("HOME", saved_home, keep_home);
}

}  // namespace
}  // namespace veltrano::registry
