/*
 * Tests language binding with a real text library placed in a temporary program folder, recording
 * message boxes instead of showing them. The cases cover the GB default, binding another code,
 * falling back to GB, having no library at all, codes that try to leave the folder, and a library
 * without HentTekst.
 */
#include "transfer/hent_sprog.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

TEST(HentSprog, BindsGbAtStartAndReadsLibraryTexts) {
  TestProgramFolder folder;
  RecordingMessageHost boxes;
  HentSprog texts;
  // "Done" rather than "Done array" shows that the library answered, not the built-in table.
  EXPECT_EQ(texts.text(1), "Done");
  EXPECT_EQ(texts.text(63), "Device name: ");
  // Index 64 is one past the library's range and gets its out-of-range text.
  EXPECT_EQ(texts.text(64), "dll load error, index out of range");
  EXPECT_EQ(texts.text(60).size(), 74u);
  EXPECT_TRUE(boxes.boxes.empty());
  // A successful bind writes only the constructor's trace line.
  EXPECT_EQ(folder.TraceTexts(), std::vector<std::string>{"HentSprog::HentSprog"});
}

TEST(HentSprog, PresentCodeBindsItsOwnLibrary) {
  TestProgramFolder folder;
  RecordingMessageHost boxes;
  // DK.dll is a copy of GB.dll, so the test checks that the DK path loads, not that the texts
  // differ.
  std::filesystem::copy_file(GB_DLL_PATH, folder / "DK.dll");
  HentSprog texts;
  EXPECT_TRUE(texts.setSprog("DK"));
  EXPECT_EQ(texts.code(), "DK");
  EXPECT_EQ(texts.text(0), "Error");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(HentSprog, MissingCodeFallsBackToGbWithoutMessage) {
  TestProgramFolder folder;
  RecordingMessageHost boxes;
  HentSprog texts;
  EXPECT_TRUE(texts.setSprog("DK"));
  // An empty code passes IsPlainLanguageCode; ".dll" does not exist, so GB.dll loads with no
  // message.
  EXPECT_TRUE(texts.setSprog(""));  // tries ".dll", then "GB.dll"
  EXPECT_EQ(texts.text(1), "Done");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(HentSprog, NoLibraryAtAllUsesBuiltInTableAfterOneMessage) {
  TestProgramFolder folder(false);
  RecordingMessageHost boxes;
  HentSprog texts;
  const std::string gb = folder.path().string() + "/GB.dll";
  // The constructor's failed bind of GB produces exactly one message box.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "File " + gb + " missing\n");
  EXPECT_EQ(boxes.boxes[0].caption, "Error LoadLibrary");
  EXPECT_EQ(boxes.boxes[0].flags, kMbOk);
  EXPECT_EQ(texts.text(1), "Done array");
  EXPECT_EQ(texts.text(64), "dll load error, index out of range");
  EXPECT_EQ(texts.text(-1), "dll load error, index out of range");
  // Each of the three text calls adds its own "dllFunc == NULL" line.
  const std::vector<std::string> expected = {
      "HentSprog::HentSprog",
      "HentSprog::setSprog kan ikke loade sprog dll",
      "LoadLibrary kaldes med sti: " + gb,
      "FileExists(" + gb + ") returnerer false",
      "dllFunc == NULL, i HentSprog::text",
      "dllFunc == NULL, i HentSprog::text",
      "dllFunc == NULL, i HentSprog::text",
  };
  EXPECT_EQ(folder.TraceTexts(), expected);
}

TEST(HentSprog, HostileCodesNeverLeaveTheProgramFolder) {
  TestProgramFolder folder(false);
  // A valid library one level up: a code with ".." must not reach it.
  std::filesystem::create_directories(folder / "sub");
  std::filesystem::copy_file(GB_DLL_PATH, folder / "evil.dll");
  RecordingMessageHost start_boxes;
  HentSprog start;  // no GB.dll in the folder: built-in texts from here on
  HentSprog* texts = &start;
  // Every code holds "..", a separator or a drive colon, so setSprog tries only GB.dll, which is
  // absent here: false and one message per code.
  const std::vector<std::string> codes = {"../evil", "sub/../../evil", (folder / "evil").string(), "..\\evil", "C:evil"};
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    RecordingMessageHost boxes;
    EXPECT_FALSE(texts->setSprog(code));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File " + folder.path().string() + "/GB.dll missing\n");
    EXPECT_EQ(texts->text(1), "Done array");
  }
  EXPECT_TRUE(IsPlainLanguageCode("DK"));
  EXPECT_TRUE(IsPlainLanguageCode(""));
  EXPECT_FALSE(IsPlainLanguageCode("a/b"));
}

TEST(HentSprog, LibraryWithoutExportUsesBuiltInTableSilently) {
  const std::filesystem::path other = "/lib/x86_64-linux-gnu/libz.so.1";
  // Any shared library without HentTekst would do; the test is skipped where this one is absent.
  if (!std::filesystem::exists(other)) GTEST_SKIP() << "no shared library without HentTekst at " << other;
  TestProgramFolder folder;
  std::filesystem::copy_file(other, folder / "XX.dll");
  RecordingMessageHost boxes;
  HentSprog texts;
  // The library loads but lacks the export: false, built-in texts, and no message box.
  EXPECT_FALSE(texts.setSprog("XX"));
  EXPECT_EQ(texts.text(1), "Done array");
  EXPECT_TRUE(boxes.boxes.empty());
  // Rebinding GB afterwards restores the library texts.
  EXPECT_TRUE(texts.setSprog("GB"));
  EXPECT_EQ(texts.text(1), "Done");
}

}  // namespace
}  // namespace veltrano::transfer
