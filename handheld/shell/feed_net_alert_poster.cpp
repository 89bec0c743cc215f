#include "handheld/shell/feed_net_alert_poster.h"

#include <QString>

#include "platform/codepage/codepage.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

namespace {

// The link's texts are 8-bit ANSI like every other text of the handheld.
QString FromAnsi(const std::string& bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, codepage::CodePage::kCp1252));
}

}  // namespace

void FeedNetAlertPoster::ShowAlert(std::string_view text, std::string_view caption) {
  ui::WindowId window = ui::kNoWindow;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::string(text), std::string(caption)});
    window = window_;
  }
  if (window != ui::kNoWindow) ui::PostMessage(window, WM_FEEDNET_ALERT);
}

void FeedNetAlertPoster::Attach(ui::WindowId window) {
  bool waiting = false;
  {
    std::lock_guard lock(mutex_);
    window_ = window;
    waiting = !queue_.empty();
  }
  if (waiting && window != ui::kNoWindow) ui::PostMessage(window, WM_FEEDNET_ALERT);
}

void FeedNetAlertPoster::Detach(ui::WindowId window) {
  std::lock_guard lock(mutex_);
  if (window_ == window) window_ = ui::kNoWindow;
}

void FeedNetAlertPoster::ShowPending(QWidget* owner) {
  for (;;) {
    Alert alert;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      alert = std::move(queue_.front());
      queue_.pop_front();
    }
    // The box runs a nested event loop: alerts posted meanwhile are taken by
    // this loop or by their own message, never shown twice.
    ui::MessageBox(owner, FromAnsi(alert.text), ui::MB_OK, FromAnsi(alert.caption));
  }
}

size_t FeedNetAlertPoster::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

FeedNetAlertPoster& ProcessFeedNetAlerts() {
  static FeedNetAlertPoster poster;
  return poster;
}

}  // namespace veltrano::trugo
