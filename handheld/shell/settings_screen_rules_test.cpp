// The rules of the settings and reader screens without a window.
#include <gtest/gtest.h>

#include "handheld/resources/texts/language.h"
#include "handheld/shell/reader_screen_rules.h"
#include "handheld/shell/settings_screen_rules.h"

namespace veltrano::trugo {
namespace {

TEST(TransitionWindowEditorTest, TypedValuesKeepEachWindowInOrder) {
  const HandheldSettings defaults;
  struct Case {
    int row;
    int column;
    const char* text;
    int16_t from;
    int16_t to;
  };
  // Each case starts from fresh defaults; as the expected values show, row 3 defaults to 107..123
  // and row 1's to is 240.
  const Case cases[] = {
      {3, kWindowFromColumn, "200", 200, 200},  // above its to (123): both
      {2, kWindowToColumn, "0", 0, 0},          // below its from (1): both
      {1, kWindowFromColumn, "-5", 0, 240},     // negative: 0
      {1, kWindowToColumn, "\xe2\x88\x92" "5", 0, 0},  // not a number: 0
      {4, kWindowToColumn, "abc", 0, 0},
      {5, kWindowFromColumn, " 12x", 12, 15},
      {6, kWindowToColumn, "999", 3, 999},
  };
  for (const Case& c : cases) {
    TransitionWindowEditor editor(defaults.TransitionWindows);
    editor.Commit(c.row, c.column, c.text);
    EXPECT_EQ(editor.from(c.row - 1), c.from) << c.row << " " << c.text;
    EXPECT_EQ(editor.to(c.row - 1), c.to) << c.row << " " << c.text;
    // Every other value, the six after the pairs included, stays as it was.
    for (size_t i = 0; i < defaults.TransitionWindows.size(); ++i) {
      // i / 2 is the pair of value i, so only the edited pair is skipped; the six values after the
      // twelve pair values have i / 2 of 6 or more and are always checked.
      if (i / 2 == static_cast<size_t>(c.row - 1)) continue;
      EXPECT_EQ(editor.values()[i], defaults.TransitionWindows[i]) << i;
    }
  }
  // The header row and the text column lie outside Commit's cells, so every value stays as it was.
  TransitionWindowEditor editor(defaults.TransitionWindows);
  editor.Commit(0, kWindowFromColumn, "7");  // the header row
  editor.Commit(2, 0, "7");                  // the text column
  EXPECT_EQ(editor.values(), defaults.TransitionWindows);
}

TEST(TransitionWindowEditorTest, RowTextsAndBoarFlags) {
  const int saved = LanguageIndex;
  // LanguageIndex is global; it is saved and put back so later tests see the language they set.
  LanguageIndex = 1;
  EXPECT_EQ(TransitionText(0), "Entered -> Served");
  EXPECT_EQ(TransitionText(5), "Weaned -> Served");
  LanguageIndex = 0;
  EXPECT_EQ(TransitionText(3), "Faring -> Frav\xe6n.");
  // 6 is past the last pair, 5, so the text is empty.
  EXPECT_EQ(TransitionText(6), "");
  LanguageIndex = saved;
  // 1 | 4 = 5; 0x06 has bits 1 and 2 set, so boar index 1 is on and 0 is off.
  EXPECT_EQ(BoarTextFlags(true, false, true), 5);
  EXPECT_TRUE(BoarTextFlag(0x06, 1));
  EXPECT_FALSE(BoarTextFlag(0x06, 0));
}

TEST(ReaderScreenRulesTest, DeviceListLinesSelectionAndAppliedValues) {
  ReaderDeviceList devices;
  // The two added devices share an address and land at indices 5 and 6, after the fixed entries;
  // the lookup returns the later one, and an unknown address gives 0.
  devices.AddFixedEntries();
  devices.Add("00:11:22:AA:BB:CC", "AllflexBT3");
  devices.Add("00:11:22:AA:BB:CC", "AllflexBT3 again");
  EXPECT_EQ(DeviceListLines(devices)[2], "MultiReader (2)");
  EXPECT_EQ(SelectedDeviceIndex(devices, "00:11:22:AA:BB:CC"), 6);  // the last one
  EXPECT_EQ(SelectedDeviceIndex(devices, "gone"), 0);

  ReaderSetupValues values;
  values.device_index = 5;
  values.type = 2;
  values.reader_port = "COM8:";
  values.io_device = 2;
  values.io_port = "BTC3:";
  values.autostart = 0;
  values.turn_off_seconds = 12;
  // device_index 5 picks the first added device, whose address comes back, and type becomes the
  // tag format; an empty list gives an empty address.
  const AppliedReaderSetup applied = ApplyReaderSetupValues(values, devices);
  EXPECT_EQ(applied.settings.tag_format, 2);
  EXPECT_EQ(applied.settings.port, "COM8:");
  EXPECT_EQ(applied.settings.io_device, 2);
  EXPECT_EQ(applied.settings.io_port, "BTC3:");
  EXPECT_EQ(applied.settings.autostart, 0);
  EXPECT_EQ(applied.settings.turn_off_seconds, 12);
  EXPECT_EQ(applied.bluetooth_address, "00:11:22:AA:BB:CC");
  EXPECT_EQ(ApplyReaderSetupValues(values, ReaderDeviceList{}).bluetooth_address, "");
  EXPECT_EQ(ReaderSetupValuesFrom(applied.settings).io_port, "BTC3:");
}

TEST(ReaderScreenRulesTest, ShownTextsAndTags) {
  // In these cases the first ten characters are dropped: a 14-character text keeps its last four,
  // and ten or fewer leave nothing.
  EXPECT_EQ(ShownPart("BTarq7IO v2.31"), "2.31");
  EXPECT_EQ(ShownPart("Tarq7IO   Stop"), "Stop");
  EXPECT_EQ(ShownPart("ISO RDR"), "");  // shorter than the hidden part: empty
  EXPECT_EQ(ShownPart("0123456789"), "");
  // States 0 and 1 give fixed words, 3 gives the shown part of the device text, and 2 and -1 give
  // no text at all.
  EXPECT_EQ(LinkStateText(0, [] { return std::string(); }), "Stop");
  EXPECT_EQ(LinkStateText(1, [] { return std::string(); }), "Start");
  EXPECT_EQ(LinkStateText(3, [] { return std::string("BTarq7Pnet 1.0"); }), " 1.0");
  EXPECT_FALSE(LinkStateText(2, [] { return std::string("x"); }).has_value());
  EXPECT_FALSE(LinkStateText(-1, [] { return std::string("x"); }).has_value());

  ReaderTag tag;
  tag.number = 4711;
  tag.high = 12;
  tag.low = 345;
  tag.text = "208000123456789";
  // ISO joins high in six digits and low in five with '-'; the digit formats show the text and HDX
  // shows the number.
  EXPECT_EQ(TestTagText(kTagFormatIso, tag), "000012-00345");
  EXPECT_EQ(TestTagText(kTagFormat15Digits, tag), "208000123456789");
  EXPECT_EQ(TestTagText(kTagFormat12Digits, tag), "208000123456789");
  EXPECT_EQ(TestTagText(kTagFormatHdx, tag), "4711");
}

}  // namespace
}  // namespace veltrano::trugo
