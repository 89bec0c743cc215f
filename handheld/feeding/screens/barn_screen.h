// What every feeding screen opened from a barn button shares: the barn's
// kind name and caption, the controller it talks to, the "Ingen forbindelse
// til:" messages and the polling timer.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "handheld/feeding/controllers/controller_node.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// The timer every polling screen runs on.
inline constexpr unsigned kPollTimer = 12345;

struct BarnScreenNames {
  std::string kind_name;  // e.g. "Trans", "DM5020", "Apollo"
  std::string caption;    // UTF-8, the barn's caption
};

// "Ingen forbindelse til:" (text table 3 row 41), a blank and the kind name.
QString NoConnectionText(const BarnScreenNames& names);
// The message box of a failed request (OK only).
void ShowNoConnection(ui::Dialog& screen, const BarnScreenNames& names);
// The OK/Cancel box of a controller lost while polling: true for OK (try
// again), false for Cancel (close the screen).
bool AskKeepPolling(ui::Dialog& screen, const BarnScreenNames& names);
// After a failed poll: the OK/Cancel box; OK polls again after `retry_ms`,
// Cancel closes the screen.
void RetryOrClose(ui::Dialog& screen, const BarnScreenNames& names, unsigned retry_ms);
// Enter pressed: the grid's, not the screen's OK.
bool IsEnterKey(const ui::Message& msg);
// Puts the barn's caption where the shell shows a screen's title.
void ShowBarnCaption(ui::Dialog& screen, const BarnScreenNames& names);

// 8-bit controller and table texts (code page 1252) for Qt widgets.
QString DisplayText(std::string_view bytes);

}  // namespace veltrano::trugo
