// Dialog templates as data: a screen is described by a table of controls
// (kind, id, text, place in dialog units, style) and the layer builds the
// widgets from it. The handheld's templates live in handheld/resources/.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::ui {

enum class ControlKind {
  kStatic,       // text label
  kBitmap,       // picture (bitmap resource `bitmap`)
  kEdit,         // one-line edit (multi-line with kMultiline)
  kButton,       // push button (kDefault: the default button)
  kCheckBox,     // check box
  kRadioButton,  // radio button
  kGroupBox,     // frame with a title
  kComboBox,     // drop-down list (editable with kDropDown)
  kListBox,      // list
  kProgress,     // progress bar
  kSpin,         // up-down control (attached to the edit before it with kAutoBuddy)
  kCustom,       // a control of our own by window class (`class_name`, e.g. "HerdGrid");
                 // the template leaves a placeholder that the screen binds
};

// Style bits. Controls are visible and enabled unless these say otherwise.
enum ControlStyle : std::uint32_t {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kBorder = 1u << 2,
  kTabStop = 1u << 3,
  kGroup = 1u << 4,
  kAlignLeft = 0,            // text alignment (statics, edits)
  kAlignCenter = 1u << 5,
  kAlignRight = 1u << 6,
  kNotify = 1u << 7,         // statics and bitmaps send STN_CLICKED; buttons (push
                             // buttons, check boxes, radio buttons) also send
                             // BN_SETFOCUS and BN_KILLFOCUS
  kCenterImage = 1u << 8,    // bitmaps: picture centred in the control
  kDefault = 1u << 9,        // buttons: the default button (Enter)
  kReadOnly = 1u << 10,      // edits
  kNumber = 1u << 11,        // edits: digits only
  kMultiline = 1u << 12,     // edits
  kPassword = 1u << 13,      // edits
  kAutoHScroll = 1u << 14,   // edits
  kDropDown = 1u << 15,      // combo boxes: editable field instead of a list
  kSort = 1u << 16,          // combo and list boxes: sorted entries
  kVScroll = 1u << 17,       // lists: vertical scroll bar
  kAutoBuddy = 1u << 18,     // spins: attach to the control before in the table
  kSetBuddyInt = 1u << 19,   // spins: write the position into the buddy
  kSunken = 1u << 20,        // statics: sunken frame
  kOwnerDraw = 1u << 21,
};

// A text that a screen puts into a control while it runs (a caption from the
// text tables, a name it chooses), so that the layout check measures it as
// well as the template's own text: a row of one of the program's text tables
// (`table` from 1), in every language, or a `fixed` text.
struct RunTimeText {
  int table = 0;
  int row = 0;
  std::string fixed;
};

inline RunTimeText TableRow(int table, int row) { return {table, row, {}}; }
inline RunTimeText FixedText(std::string text) { return {0, 0, std::move(text)}; }

struct ControlTemplate {
  ControlKind kind = ControlKind::kStatic;
  int id = -1;               // control id; -1 for statics nobody addresses
  std::string text;          // UTF-8
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t style = 0;
  int bitmap = 0;            // kBitmap: bitmap resource id
  int limit = 0;             // kEdit: most bytes the text may hold; 0 = no limit
  std::string class_name;    // kCustom: window class
  std::vector<RunTimeText> run_time_texts;  // texts the screen sets (ScreenSets)
};

struct DialogTemplate {
  int id = 0;
  std::string caption;       // UTF-8
  int cx = 0, cy = 0;        // dialog units
  std::vector<ControlTemplate> controls;
  // Texts the screen puts into the navigation bar (its title bar) while it
  // runs, besides the caption (ScreenSetsTitle).
  std::vector<RunTimeText> title_texts;

  // Notes the texts the screen puts into the navigation bar.
  void ScreenSetsTitle(std::vector<RunTimeText> texts) {
    title_texts.insert(title_texts.end(), texts.begin(), texts.end());
  }

  // Notes the texts the screen puts into control `id` while it runs.
  void ScreenSets(int id, std::vector<RunTimeText> texts) {
    for (ControlTemplate& ct : controls) {
      if (ct.id == id) ct.run_time_texts.insert(ct.run_time_texts.end(), texts.begin(), texts.end());
    }
  }
};

}  // namespace veltrano::ui
