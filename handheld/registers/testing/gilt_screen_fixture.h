// Tests of the gilt screens on a sample herd with its gilt files (stations,
// visits and courses included), opened as the program opens them, with the
// scripted user-interface host answering.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {

// Answers the models' messages with `answer` and keeps them as
// "caption: text".
class RecordingPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view caption, PromptButtons) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
    return answer;
  }
  int TableMessageBox(std::span<const int>, int, PromptButtons) override { return answer; }
  std::vector<std::string> shown;
  int answer = kIdOk;
};

class GiltScreenFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::TestApplication(); }

  void SetUp() override {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.gilt_stations = true;
    ASSERT_TRUE(sampleherd::WriteSampleHerd(options).ok());
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
    gilts_ = std::make_unique<GiltFile>(app_->files());
  }
  void TearDown() override { LanguageIndex = saved_language_; }

  DataFileSet& files() { return app_->files(); }
  GiltRecord Gilt(int index) { return *gilts_->Read(index); }

  testsupport::TempDir temp_;
  ui::ScriptedUiHost host_;
  std::unique_ptr<HandheldApp> app_;
  std::unique_ptr<GiltFile> gilts_;
  int saved_language_ = LanguageIndex;
};

}  // namespace veltrano::trugo
