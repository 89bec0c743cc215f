// Tests of the shell on a sample herd in a temporary device root, with the
// scripted user-interface host answering.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {

class SampleHerdFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::TestApplication(); }

  void SetUp() override {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    ASSERT_TRUE(sampleherd::WriteSampleHerd(options).ok());
  }

  testsupport::TempDir temp_;
  ui::ScriptedUiHost host_;
};

}  // namespace veltrano::trugo
