// A sow card on a small data-file set built byte by byte, for the tests of
// the card's rules: a sow file of three sows (numbers 1, 2, 3, entered 100
// days ago, sow 2 in pen "7"), the given events, today 1 March 2024, and writes to one named file
// that can be made to fail.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/sowcard/sow_card_model.h"
#include "platform/base/clock.h"

namespace veltrano::trugo::testing {

// Kind fields from event offset 11 on, with int16 values at event offsets.
inline Bytes KindFields(std::initializer_list<std::pair<int, int>> int16_at_offsets) {
  Bytes b(33, 0);
  for (auto [offset, value] : int16_at_offsets) {
    b[static_cast<size_t>(offset - 11)] = static_cast<uint8_t>(value & 0xFF);
    b[static_cast<size_t>(offset - 10)] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  return b;
}

class CardTest : public ::testing::Test {
 protected:
  CardTest()
      : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        clock_(LocalTime{2024, 3, 1}),
        clock_guard_(&clock_) {
    settings_ = SettingsBytes();
    // The default status-change windows.
    const int windows[] = {0, 240, 1, 90, 107, 123, 0, 35, 5, 15, 3, 31};
    for (size_t i = 0; i < std::size(windows); ++i) {
      settings_[12 + 2 * i] = static_cast<uint8_t>(windows[i] & 0xFF);
      settings_[13 + 2 * i] = static_cast<uint8_t>((windows[i] >> 8) & 0xFF);
    }
  }

  int Today() const { return TodayDayNumber(); }

  // Writes the set's files; `extra` are further files (name, bytes).
  SowCardModel& Open(const std::vector<Bytes>& desktop, const std::vector<Bytes>& handheld,
                     const std::vector<std::pair<std::string, Bytes>>& extra = {}) {
    set_.reset();
    std::filesystem::remove_all(Data());
    std::filesystem::create_directories(Data());
    Bytes soer = HeaderBytes(3, 0, 1);
    for (int i = 1; i <= 3; ++i) {
      Bytes sow = SowBytes(i, std::to_string(i));
      if (i == 2) sow[44] = '7';
      const int entered = Today() - 100;
      sow[4] = static_cast<uint8_t>(entered & 0xFF);
      sow[5] = static_cast<uint8_t>((entered >> 8) & 0xFF);
      Append(soer, sow);
    }
    WriteFile(Data() / "Soer.dat", soer);
    Bytes haen = HeaderBytes(static_cast<int32_t>(desktop.size()), static_cast<int32_t>(handheld.size()), 1);
    for (const Bytes& e : desktop) Append(haen, e);
    for (const Bytes& e : handheld) Append(haen, e);
    WriteFile(Data() / "Haen.dat", haen);
    WriteFile(Data() / "Herdwise.dat", settings_);
    for (const auto& [name, bytes] : extra) WriteFile(Data() / name, bytes);
    faulty_ = std::make_unique<WriteFaultFileSystem>(failing_file_, &fail_writes_);
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, *faulty_, prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    model_ = std::make_unique<SowCardModel>(*set_);
    return *model_;
  }

  // Shows sow `index` with her events loaded and derived.
  void ShowSow(int index) {
    model_->set_sow_index(index);
    ASSERT_TRUE(model_->LoadEvents(true).ok());
    ASSERT_TRUE(model_->DeriveCycle(3, nullptr).ok());
    model_->RecomputeLastPosition();
  }

  std::filesystem::path Data() const { return root_ / "My Documents"; }
  Bytes Haen() const { return ReadFile(Data() / "Haen.dat"); }

  std::filesystem::path root_;
  FixedClock clock_;
  ScopedClockOverride clock_guard_;
  Bytes settings_;
  bool fail_writes_ = false;
  std::string failing_file_ = "Haen.dat";  // set before Open
  std::unique_ptr<WriteFaultFileSystem> faulty_;
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
  std::unique_ptr<SowCardModel> model_;
};

}  // namespace veltrano::trugo::testing
