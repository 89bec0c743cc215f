// Offscreen pictures of screens, saved in the test output folder so that a
// person can look at them.
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"

namespace veltrano::testsupport {

inline void SaveScreenshot(QWidget& screen, const std::string& name) {
  const std::filesystem::path file = TestOutputDir() / name;
  EXPECT_TRUE(screen.grab().save(QString::fromStdString(file.string()))) << file;
}

}  // namespace veltrano::testsupport
