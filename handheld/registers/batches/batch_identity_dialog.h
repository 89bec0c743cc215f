// The five parts of a new test batch's id (template 119); OK gives the id.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class BatchIdentityDialog : public ui::Dialog {
 public:
  explicit BatchIdentityDialog(QWidget* parent = nullptr);
  // After OK: the batch id.
  int32_t batch_id() const { return batch_id_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
  bool PreTranslateMessage(const ui::Message& msg) override;

 private:
  std::array<int, 5> parts_;
  int32_t batch_id_ = 0;
  bool f2_second_ = false;
};

}  // namespace veltrano::trugo
