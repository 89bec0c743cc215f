// The command bar at the top of a data screen: buttons showing an image of
// the program's image list (bitmap strip 146) or a text, each sending its
// command to the dialog, and each with an optional drop-down menu that the
// screen opens with TrackButtonMenu.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/image_list.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"

namespace veltrano::ui {

class Dialog;

struct CommandBarButton {
  int image = -1;        // index in the image list; -1 for a text button
  int command = 0;       // WM_COMMAND id sent on a tap
  QString text;          // shown when there is no image
  int width = 0;         // pixels; 0 = the image's width plus a margin
  std::shared_ptr<Menu> menu;  // drop-down menu, or null
};

class CommandBar : public QWidget {
 public:
  // The bar sits at the top of `owner`'s client area (y = 0, full width).
  CommandBar(Dialog* owner, ImageList images);
  ~CommandBar() override;

  static constexpr int kHeight = 24;

  int AddButton(CommandBarButton button);
  void ReplaceButton(int index, CommandBarButton button);
  void SetButtonImage(int index, int image);
  int button_count() const { return static_cast<int>(buttons_.size()); }
  const CommandBarButton& button(int index) const { return buttons_.at(index); }
  // The button's rectangle in the owner dialog's client coordinates.
  QRect ButtonRect(int index) const;
  // Puts a control of the owner's client area that belongs on the bar (a
  // combo box) right of the buttons, within the bar's height, and keeps it
  // above the bar so that it takes taps and keys. Its width stays.
  void PlaceControl(QWidget& control);
  // Shows the button pressed while its menu is open.
  void SetPressed(int index, bool pressed);
  bool pressed(int index) const;
  const ImageList& images() const { return images_; }

  // Opens the button's menu through the host, its top-left corner at the
  // button's bottom-left corner (the menu opens downwards from the bar),
  // with the button pressed meanwhile; returns the chosen command id or 0.
  int TrackButtonMenu(int index, std::function<MenuCharAction(int ch)> on_menu_char = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int ButtonAt(QPoint point) const;
  int ButtonWidth(const CommandBarButton& button) const;

  Dialog* owner_;
  ImageList images_;
  std::vector<CommandBarButton> buttons_;
  std::vector<bool> pressed_;
  int press_index_ = -1;
};

}  // namespace veltrano::ui
