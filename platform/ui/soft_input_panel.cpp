/*
 * Records on-screen keyboard requests in one function-local static: each Raise or Lower sets the
 * flag and appends an entry, repeats included, until Reset clears both.
 */
#include "platform/ui/soft_input_panel.h"

#include <QWidget>

namespace veltrano::ui {

namespace {

struct SipState {
  bool up = false;
  std::vector<SipRequest> history;
};

SipState& State() {
  static SipState state;
  return state;
}

void Record(bool up, QWidget* for_widget) {
  State().up = up;
  // A null widget records an empty name.
  State().history.push_back(SipRequest{up, for_widget == nullptr ? QString() : for_widget->objectName()});
}

}  // namespace

void SoftInputPanel::Raise(QWidget* for_widget) { Record(true, for_widget); }
void SoftInputPanel::Lower(QWidget* for_widget) { Record(false, for_widget); }
bool SoftInputPanel::IsUp() { return State().up; }
const std::vector<SipRequest>& SoftInputPanel::History() { return State().history; }

void SoftInputPanel::Reset() {
  State().up = false;
  State().history.clear();
}

}  // namespace veltrano::ui
