/*
 * Tests decoding of the settings file, the bytes of a newly created file, the writers'
 * field-by-field updates, and the version-tag rewrite for a new set. FullSettings is the shared
 * fixture: a hand-built 3323-byte file whose offsets match settings_layout. The decode tests cut
 * it short or alter it, and the file tests write it to disk before opening it.
 */
#include "handheld/datastore/handheld_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
namespace fs = std::filesystem;

// A complete settings file of 3323 bytes, built by hand, with values that
// differ from every default.
Bytes FullSettings() {
  Bytes b = {'V', 'e', 'r', '1', '5', '4', 'X'};  // byte 6 is forced to 0 when read
  // The bytes are appended in file order, so each one lands at its layout offset: codes at 7 and
  // 9, the mating default at 11, windows from 12 and the language at 48.
  PutLe16(b, 40);                                 // piglet-loss codes 40..45
  PutLe16(b, 45);
  b.push_back(1);                                 // mating default
  for (int i = 0; i < 18; ++i) PutLe16(b, 100 + i);
  b.push_back(3);                                 // language
  b.push_back(1);                                 // fostering locked
  b.push_back(1);                                 // farm on sow entry
  b.push_back(5);                                 // boar texts
  for (int i = 0; i < 5; ++i) PutLe16(b, i + 1);  // work-list rule counts
  // The 3200 rule bytes fill offsets 62..3261. Byte 62 is then set to 0x77 so that the rules can
  // be seen to read back.
  PutZeros(b, 3200);
  b[62] = 0x77;
  // The reader block starts at 3262, and each port is pushed as its full 10-byte field.
  PutLe16(b, 6);                                  // reader: tag format
  for (char c : std::string("COM3:\0\0\0\0\0", 10)) b.push_back(static_cast<uint8_t>(c));
  PutLe16(b, 0);                                  // autostart
  PutLe16(b, 30);                                 // turn-off
  PutLe16(b, 2);                                  // Tarq7IO
  for (char c : std::string("BTC4:\0\0\0\0\0", 10)) b.push_back(static_cast<uint8_t>(c));
  PutLe32(b, 0x40000000);                         // 2.0f
  PutLe32(b, 0x3F000000);                         // 0.5f
  // The 20-byte address field holds 17 characters and 3 NULs, and ends at 3317, just before the
  // display flags.
  for (char c : std::string("00:11:22:33:44:55\0\0\0", 20)) b.push_back(static_cast<uint8_t>(c));
  b.push_back(3);                                 // display flags
  PutLe16(b, 1000);                               // herd-day base
  b.push_back(20);                                // max litter
  b.push_back(4);                                 // code 99 window
  // Display flags at 3318, the herd-day base at 3319..3320, max litter at 3321 and the code 99
  // window at 3322 bring the length to 3323.
  return b;
}

TEST(HandheldSettingsTest, EveryFieldIsReadFromItsOffset) {
  const Bytes bytes = FullSettings();
  ASSERT_EQ(bytes.size(), 3323u);
  const HandheldSettings s = DecodeHandheldSettings(bytes);
  EXPECT_EQ(s.version_tag, "Ver154");
  EXPECT_EQ(s.PigletLossCodes[0], 40);
  EXPECT_EQ(s.PigletLossCodes[1], 45);
  EXPECT_TRUE(s.PigletLossRangeInUse());
  EXPECT_EQ(s.MatingPregnantDefault, 1);
  EXPECT_EQ(s.TransitionWindows[0], 100);
  EXPECT_EQ(s.TransitionWindows[17], 117);
  EXPECT_EQ(s.LanguageIndex, 3);
  EXPECT_EQ(s.FosteringLocked, 1);
  EXPECT_EQ(s.SetFarmOnSowEntry, 1);
  EXPECT_EQ(s.BoarTextDefaults, 5);
  EXPECT_EQ(s.WorkListRuleCounts[4], 5);
  EXPECT_EQ(s.WorkListRules[0], 0x77);
  EXPECT_EQ(s.reader, (ReaderSettings{6, "COM3:", 0, 30, 2, "BTC4:"}));
  EXPECT_EQ(s.RestFeedLimits[0], 2.0f);
  EXPECT_EQ(s.RestFeedLimits[1], 0.5f);
  EXPECT_EQ(s.BluetoothAddress, "00:11:22:33:44:55");
  EXPECT_EQ(s.DisplayFlags, 3);
  EXPECT_EQ(s.HerdDayBase, 1000);
  EXPECT_EQ(s.MaxLitterCount, 20);
  EXPECT_EQ(s.Code99Window, 4);
}

TEST(HandheldSettingsTest, ReadRulesAndDefaultsForMissingFields) {
  const HandheldSettings defaults;
  struct Case {
    const char* label;
    size_t length;
    void (*change)(Bytes&);
    void (*check)(const HandheldSettings&, const HandheldSettings& defaults);
  };
  const Case cases[] = {
      {"ends after the Bluetooth address", 3318, nullptr,
       [](const HandheldSettings& s, const HandheldSettings&) {
         // At 3318 bytes this is a file as the handheld creates it: the address is the last whole
         // field, and the four fields after it keep their defaults.
         EXPECT_EQ(s.BluetoothAddress, "00:11:22:33:44:55");
         EXPECT_EQ(s.DisplayFlags, 0);
         EXPECT_EQ(s.HerdDayBase, -1);
         EXPECT_EQ(s.MaxLitterCount, 15);
         EXPECT_EQ(s.Code99Window, 1);
       }},
      {"ends inside the reader block", 3270, nullptr,
       [](const HandheldSettings& s, const HandheldSettings& d) {
         // 3270 bytes hold all the rule bytes (up to 3261) but only 8 of the 28 reader bytes. The
         // reader block and everything after it therefore keep their defaults.
         EXPECT_EQ(s.WorkListRules[0], 0x77);
         EXPECT_EQ(s.reader, d.reader);
         EXPECT_EQ(s.RestFeedLimits, d.RestFeedLimits);
         EXPECT_EQ(s.BluetoothAddress, "");
       }},
      {"ends inside the work-list rules", 1000, nullptr,
       [](const HandheldSettings& s, const HandheldSettings& d) {
         // 1000 bytes hold the rule counts at 52..61 but not the rules, which run to 3261.
         EXPECT_EQ(s.WorkListRuleCounts[0], 1);
         EXPECT_EQ(s.WorkListRules, d.WorkListRules);
       }},
      {"two blanks at offset 7", 3323, [](Bytes& b) { b[7] = b[8] = ' '; },
       [](const HandheldSettings& s, const HandheldSettings&) {
         // Only the first code is compared with the two blanks, yet both codes keep their default
         // 0.
         EXPECT_EQ(s.PigletLossCodes[0], 0);
         EXPECT_EQ(s.PigletLossCodes[1], 0);
         EXPECT_FALSE(s.PigletLossRangeInUse());
       }},
      {"language byte 200", 3323, [](Bytes& b) { b[48] = 200; },
       [](const HandheldSettings& s, const HandheldSettings&) { EXPECT_EQ(s.LanguageIndex, 1); }},
      {"language byte 16", 3323, [](Bytes& b) { b[48] = 16; },
       [](const HandheldSettings& s, const HandheldSettings&) { EXPECT_EQ(s.LanguageIndex, 16); }},
      {"turn-off 101 resets the reader block", 3323, [](Bytes& b) { b[3262 + 14] = 101; },
       [](const HandheldSettings& s, const HandheldSettings&) {
         // Byte 3262+14 is the low byte of the little-endian turn-off time, whose high byte is
         // already 0. The time becomes 101, and the whole block returns to the defaults.
         EXPECT_EQ(s.reader, (ReaderSettings{0, "COM8:", 1, 5, 0, "BTC1:"}));
       }},
      {"turn-off 100 is kept", 3323, [](Bytes& b) { b[3262 + 14] = 100; },
       [](const HandheldSettings& s, const HandheldSettings&) { EXPECT_EQ(s.reader.turn_off_seconds, 100); }},
      {"port without terminator stays within its field", 3323,
       [](Bytes& b) { std::memset(b.data() + 3262 + 2, 'P', 10); },
       [](const HandheldSettings& s, const HandheldSettings&) { EXPECT_EQ(s.reader.port, std::string(10, 'P')); }},
      {"no tag", 4, nullptr,
       [](const HandheldSettings& s, const HandheldSettings&) { EXPECT_EQ(s.version_tag, ""); }},
  };
  // Each case alters a fresh full file first and only then cuts it to its length, so a change
  // matters only if it lies within the bytes that are kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = FullSettings();
    if (c.change) c.change(bytes);
    bytes.resize(c.length);
    c.check(DecodeHandheldSettings(bytes), defaults);
  }
}

TEST(HandheldSettingsTest, NewFileHoldsTheDefaultsAndReadsBackAsThem) {
  const fs::path folder = FreshFolder("settings-new");
  SettingsFile file;
  // Open writes the defaults here, so the file on disk must be the 3318 bytes of a created file.
  ASSERT_TRUE(file.Open(PosixFileSystem(), folder / "Herdwise.dat", false).ok());
  const Bytes bytes = ReadFile(folder / "Herdwise.dat");
  ASSERT_EQ(bytes.size(), 3318u);
  // The 7-byte tag field holds the 6 tag bytes followed by a NUL.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), std::string("Ver154\0", 7));
  const int16_t windows[18] = {0, 240, 1, 90, 107, 123, 0, 35, 5, 15, 3, 31, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(Le16At(bytes, 12 + 2 * static_cast<size_t>(i)), windows[i]) << i;
  EXPECT_EQ(bytes[48], 1);
  EXPECT_EQ(Le16At(bytes, 3262), 0);
  // The ports are NUL-padded, so reading them as C strings stops inside the field. 3264, 3274,
  // 3276 and 3280 are the port, autostart, turn-off and I/O port, at 3262 plus their offsets
  // within the block.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[3264])), "COM8:");
  EXPECT_EQ(Le16At(bytes, 3274), 1);
  EXPECT_EQ(Le16At(bytes, 3276), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[3280])), "BTC1:");
  EXPECT_EQ(Le32At(bytes, 3290), 0x3F800000);  // 1.0f
  EXPECT_EQ(Le32At(bytes, 3294), 0x3F800000);
  EXPECT_EQ(file.values(), HandheldSettings{});
  file.Close();

  // A second SettingsFile reads the created file back. The four fields past byte 3318 are absent
  // there and keep their defaults, so the values still equal the defaults.
  SettingsFile again;
  ASSERT_TRUE(again.Open(PosixFileSystem(), folder / "Herdwise.dat", false).ok());
  EXPECT_EQ(again.values(), HandheldSettings{});
}

TEST(HandheldSettingsTest, WritersChangeOnlyTheirOwnField) {
  const fs::path folder = FreshFolder("settings-writers");
  const fs::path path = folder / "Herdwise.dat";
  WriteFile(path, FullSettings());
  SettingsFile file;
  ASSERT_TRUE(file.Open(PosixFileSystem(), path, false).ok());

  struct Case {
    const char* label;
    size_t offset;
    size_t width;
    Status (*write)(SettingsFile&);
  };
  const Case cases[] = {
      {"language", 48, 1, [](SettingsFile& f) { return f.WriteLanguageIndex(7); }},
      {"farm option", 50, 1, [](SettingsFile& f) { return f.WriteSetFarmOnSowEntry(0); }},
      {"boar texts", 51, 1, [](SettingsFile& f) { return f.WriteBoarTextDefaults(2); }},
      {"windows", 12, 36,
       [](SettingsFile& f) {
         std::array<int16_t, 18> w{};
         w[3] = 77;
         return f.WriteTransitionWindows(w);
       }},
      {"reader", 3262, 28,
       [](SettingsFile& f) { return f.WriteReaderSettings(ReaderSettings{8, "COM1:", 1, 9, 1, "BTC2:"}); }},
      {"rest feed", 3290, 8, [](SettingsFile& f) { return f.WriteRestFeedLimits({3.0f, 4.0f}); }},
      {"bluetooth", 3298, 20,
       [](SettingsFile& f) { return f.WriteBluetoothAddress("AA:BB:CC:DD:EE:FF:00:11"); }},
      {"display flags", 3318, 1, [](SettingsFile& f) { return f.WriteDisplayFlags(0); }},
  };
  // The cases run in order on the same open file, so each before snapshot already contains the
  // earlier cases' writes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Bytes before = ReadFile(path);
    ASSERT_TRUE(c.write(file).ok());
    const Bytes after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      // Every byte outside the written field must be unchanged. The size must stay the same too,
      // since each field lies within the 3323 bytes.
      if (i < c.offset || i >= c.offset + c.width) {
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
      }
    }
    // What is in memory is what the file now reads back as.
    EXPECT_EQ(DecodeHandheldSettings(after), file.values());
  }
  EXPECT_EQ(file.values().LanguageIndex, 7);
  // The 23-character address keeps only its first 19 bytes, because the field's last byte goes to
  // the terminator.
  EXPECT_EQ(file.values().BluetoothAddress, "AA:BB:CC:DD:EE:FF:0");  // bounded to its field
}

TEST(HandheldSettingsTest, NewSetRewritesTheVersionTagAndWritersReachAClosedFile) {
  const fs::path folder = FreshFolder("settings-tag");
  const fs::path path = folder / "Herdwise.dat";
  Bytes old = FullSettings();
  old[5] = '0';  // "Ver150"
  WriteFile(path, old);
  SettingsFile file;
  // With new_set, Open writes "Ver154" over the old tag before reading, so the values already show
  // the new tag.
  ASSERT_TRUE(file.Open(PosixFileSystem(), path, true).ok());
  EXPECT_EQ(file.values().version_tag, "Ver154");
  // Close drops the open file but keeps the path from Open, so a later writer reopens the file at
  // that path.
  file.Close();
  // Without an open file (no data in network mode) the existing file keeps the change.
  ASSERT_TRUE(file.WriteLanguageIndex(9).ok());
  EXPECT_EQ(ReadFile(path)[48], 9);
}

}  // namespace
}  // namespace veltrano::trugo
