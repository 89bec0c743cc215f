// Tap-and-hold recognition: the stylus (a mouse press here) held still on a
// widget for kHoldTimeMs, moving no more than kHoldMoveTolerance pixels,
// is one gesture. It is reported once per press; a release or a move beyond
// the tolerance before the time is up makes it a plain tap.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QTimer;
class QWidget;

namespace veltrano::ui {

inline constexpr int kHoldTimeMs = 600;
inline constexpr int kHoldMoveTolerance = 6;

class TapHoldRecognizer : public QObject {
 public:
  // Watches `widget` (and becomes its child); calls `on_hold` with the press
  // point in the widget's coordinates when a hold is recognised.
  TapHoldRecognizer(QWidget* widget, std::function<void(QPoint)> on_hold);

  // For tests that do not want to wait the full time.
  void set_hold_time_ms(int ms) { hold_time_ms_ = ms; }
  int hold_time_ms() const { return hold_time_ms_; }

  // The stylus is down and no hold was recognised yet.
  bool pending() const { return pending_; }
  // The current or last press ended in a hold (cleared by the next press).
  bool recognized() const { return recognized_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fire();

  QWidget* widget_;
  std::function<void(QPoint)> on_hold_;
  QTimer* timer_;
  QPoint press_point_;
  int hold_time_ms_ = kHoldTimeMs;
  bool pending_ = false;
  bool recognized_ = false;
};

}  // namespace veltrano::ui
