// What the register screens share on the user-interface side: their message
// boxes, filling and reading grid cells from the screens' rules, the
// command bar's images, and the tag reader as a register screen uses it.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/common/register_prompts.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

// The register prompts as the program's message boxes over `owner`.
class DialogPrompts : public RegisterPrompts {
 public:
  explicit DialogPrompts(QWidget* owner) : owner_(owner) {}
  int Show(std::string_view text, std::string_view caption, PromptButtons buttons) override;

 private:
  QWidget* owner_;
};

// Grid cells hold 8-bit text; the rules speak UTF-8.
struct CellLook {
  bool editable = false;
  int edit_limit = 0;
  uint32_t format = 2;  // right
};
void SetRegisterCell(grid::CGridCtrl& grid, int row, int col, std::string_view utf8, CellLook look, int32_t data = 0);
std::string RegisterCellText(const grid::CGridCtrl& grid, int row, int col);
// One fixed header row of `height` pixels with the headers (text table 6
// rows; -1 for none) and widths given.
void SetUpRegisterGrid(grid::CGridCtrl& grid, std::initializer_list<int> header_rows,
                       std::initializer_list<int> widths, int header_height);
// A check-box cell (white, read-only so only the box toggles).
void SetCheckCell(grid::CGridCtrl& grid, int row, int col, bool checked, int32_t data, bool locked = false);
bool CheckOf(grid::CGridCtrl& grid, int row, int col);

// The command bar of a register screen (bitmap 146).
std::unique_ptr<ui::CommandBar> MakeRegisterCommandBar(ui::Dialog& screen);
// Shows `text` on a text button.
void SetButtonText(ui::CommandBar& bar, int index, const QString& text);
std::shared_ptr<ui::Menu> MakeMenu(std::initializer_list<std::pair<int, QString>> items);

// The tag reader as a register screen uses it: attached while the screen is
// open, on standby around its message boxes and child screens.
class RegisterReader {
 public:
  RegisterReader(ui::Dialog& screen, const HandheldSettings& settings) : screen_(screen), settings_(settings) {}
  bool present() const;
  bool linked() const;
  bool text_tags() const { return settings_.reader.tag_format == 6 || settings_.reader.tag_format == 8; }
  // At opening: attaches when the settings start it automatically or it is
  // linked already.
  void AttachIfWanted();
  void Standby();
  void AttachIfLinked();
  void Detach(bool now);
  // The reader button's picture: 2 idle, 3 starting, 4 + battery linked.
  int ButtonImage() const;
  // A tap on the reader button.
  void OnButton();
  // The last tag: the number, and its text form for messages.
  int32_t tag_number() const;
  std::string tag_text() const;
  void SetLight(char mode);
  // "Transponder %s findes ikke", captioned "IsoReader", with the alarm.
  void ShowUnknownTag();

 private:
  ui::Dialog& screen_;
  const HandheldSettings& settings_;
};

}  // namespace veltrano::trugo
