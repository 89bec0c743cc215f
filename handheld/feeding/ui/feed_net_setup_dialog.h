// A barn's network set-up (template 123): the gateway address and node of
// the barn's controller with a test of both, the rest-feed thresholds of a
// transponder barn and the display options of a DM5020 barn. The rules are
// FeedNetSetupModel's.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <string>

#include "handheld/feeding/ui/feed_net_setup_model.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class FeedNetSetupDialog : public ui::Dialog {
 public:
  explicit FeedNetSetupDialog(DataFileSet& files, QWidget* parent = nullptr);

  // Before the modal run: the barn's type and kind name.
  void SetMode(int16_t type, std::string kind_name);
  FeedNetSetupModel& model() { return *model_; }

  // Button 1006.
  void OnTest();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  void OnOK() override;

 private:
  DataFileSet& files_;
  std::unique_ptr<FeedNetSetupModel> model_;
  std::array<int, 4> octets_{};
  int node_ = 0;
  QString current_;
  QString day_change_;
  int bold_ = 0;
  int halves_ = 0;
  int own_ = -1;
};

}  // namespace veltrano::trugo
