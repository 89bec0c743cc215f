// Process-wide values with which one screen hands over to the next: the
// opener sets them, constructs the screen and runs it modally; the opened
// screen reads them in its constructor or OnInitDialog. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class QWidget;

namespace veltrano::trugo {

class MainMenuDialog;
class SowRecord;

// The running main menu; set before it shows, never cleared. Other screens
// use it to set the title text.
extern MainMenuDialog* MainMenuWindow;

// The sow the sow card opens on (-1: none chosen) and how it opens.
extern int CardSowIndex;
extern int CardOpenMode;
// Set by the sow work list while it shows a card for a sow it has just
// created: the card's delete command first ends the card with Cancel.
extern uint8_t CardCancelOnDelete;
// The gilt the gilt card opens on (-1: none chosen).
extern int CardGiltIndex;
// The view and pen a pen screen opens with (0, 0: plain, no pen).
extern int PenScreenMode;
extern int PenScreenPen;
// F2 flips it; screens move the focus on when it becomes set.
extern bool HotKeyToggle;

// How the sow card ended: its modal result (IDCANCEL = 2: cancelled) and the
// CardOpenMode it left behind (0: it ran without a sow, so the opener
// rebuilds its lists).
struct SowCardEnd {
  int result = 0;
  int mode_left = 0;
};

// Runs the sow card modally over `parent` on CardSowIndex and CardOpenMode.
// The card installs itself here; screens of the shell that open it (the
// error log) reach it only through this, and while no card is installed
// RunSowCard shows nothing and returns false. When the card returns,
// CardOpenMode is 0 again and PenScreenPen and PenScreenMode hold what the
// opener had set; `end`, when given, tells how the card ended. The runner
// returns the card's modal result.
using SowCardRunner = std::function<int(QWidget* parent)>;
void SetSowCardRunner(SowCardRunner runner);
bool RunSowCard(QWidget* parent, SowCardEnd* end = nullptr);

// Screens outside the shell that the main menu opens from an icon (a tap, or
// with `hold` a tap-and-hold): the program installs them at start; while
// none is installed for an icon, RunMenuScreen opens nothing and returns
// false.
using MenuScreenRunner = std::function<void(QWidget* parent)>;
void SetMenuScreenRunner(int icon_id, bool hold, MenuScreenRunner runner);
bool RunMenuScreen(int icon_id, bool hold, QWidget* parent);

// The gilt numbering of a sow's litter, which the sow card opens for a
// farrowing: the sow, the female maximum and the farrowing day.
using GiltNumberingRunner = std::function<void(QWidget* parent, const SowRecord& sow, int female_max, int16_t day)>;
void SetGiltNumberingRunner(GiltNumberingRunner runner);
bool RunGiltNumbering(QWidget* parent, const SowRecord& sow, int female_max, int16_t day);

// A read tag that no sow carries: the sow card's dialog asks for a sow
// number and gives the tag to that sow or creates a new sow with it. The
// card installs it; while none is installed RunUnknownTag asks nothing and
// answers kNothing.
struct UnknownTagAnswer {
  enum Kind { kNothing, kGiven, kCreated };
  Kind kind = kNothing;
  // kGiven: the SowTable index of the sow that got the tag; kCreated: where
  // the new sow was inserted (every sow from there on moved up by one).
  int sow_index = -1;
};
// `text` is the text tag for the text formats; a numeric tag is `number`.
using UnknownTagRunner =
    std::function<UnknownTagAnswer(QWidget* parent, bool text_tag, int32_t number, std::string_view text)>;
void SetUnknownTagRunner(UnknownTagRunner runner);
UnknownTagAnswer RunUnknownTag(QWidget* parent, bool text_tag, int32_t number, std::string_view text);

}  // namespace veltrano::trugo
