// The feeding link's message boxes ("Unable to sendto!" and kin) come from its
// worker thread. They are queued here and a WM_FEEDNET_ALERT is posted to the
// attached window (the main menu), which shows them on the user-interface
// thread; the worker never waits for the user.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "handheld/feeding/link/feed_net_link.h"
#include "platform/ui/window.h"

class QWidget;

namespace veltrano::trugo {

// Posted (wParam 0, lParam 0) when an alert has been queued.
inline constexpr std::uint32_t WM_FEEDNET_ALERT = ui::WM_USER + 0x101;

class FeedNetAlertPoster : public feednet::FeedNetAlerts {
 public:
  FeedNetAlertPoster() = default;
  FeedNetAlertPoster(const FeedNetAlertPoster&) = delete;
  FeedNetAlertPoster& operator=(const FeedNetAlertPoster&) = delete;

  // Any thread: queues the box and posts WM_FEEDNET_ALERT to the attached
  // window. Without a window the box waits for the next Attach.
  void ShowAlert(std::string_view text, std::string_view caption) override;

  // User-interface thread. The window that shows the boxes; alerts queued
  // before it came are posted to it at once.
  void Attach(ui::WindowId window);
  // Forgets `window` if it is the attached one (a closing screen).
  void Detach(ui::WindowId window);
  // Shows every queued box (OK button, the link's caption) with `owner`.
  void ShowPending(QWidget* owner);
  size_t pending() const;

 private:
  struct Alert {
    std::string text;
    std::string caption;
  };

  mutable std::mutex mutex_;
  std::deque<Alert> queue_;
  ui::WindowId window_ = ui::kNoWindow;
};

// The program's one poster. Made before the feeding link is first used, so
// that it outlives the link's worker.
FeedNetAlertPoster& ProcessFeedNetAlerts();

}  // namespace veltrano::trugo
