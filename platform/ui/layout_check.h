// The layout check of a dialog template: are its controls on the handheld's
// screen, and does a text fit the control it is shown in? The check builds
// the template's widgets as a dialog does (without showing them) and
// measures texts in the dialog font, in the room each kind of control leaves
// for its text. Statics wrap at word breaks, as do multi-line edits; every
// other control shows its text on one line, and so does the title bar.
#pragma once

#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

#include "platform/ui/dialog_template.h"

namespace veltrano::ui {

class Dialog;

struct PlaceFault {
  int control_id;       // the template entry's id (-1 for unnamed statics)
  std::string problem;  // e.g. "reaches x 250, beyond the 240-pixel client area"
};

// Why the text a control shows now (a label's, a button's, an edit's, a
// combo box's current text) does not show whole in it, measured as
// LayoutCheck measures a template's texts; nullopt when it does.
std::optional<std::string> ShownTextProblem(const QWidget& control);

class LayoutCheck {
 public:
  // REQUIRES: a QApplication exists.
  explicit LayoutCheck(const DialogTemplate& tmpl);
  ~LayoutCheck();
  LayoutCheck(const LayoutCheck&) = delete;
  LayoutCheck& operator=(const LayoutCheck&) = delete;

  // The dialog must fit the client area, every control the dialog and the
  // client area (kScreenClientWidth x kScreenClientHeight).
  std::vector<PlaceFault> CheckPlaces() const;

  // Why `text` does not fit template entry `index` (too wide, too many lines,
  // a character the dialog font lacks); nullopt when it fits. Controls that
  // show no text (bitmaps, progress bars, grids) take any text.
  std::optional<std::string> CheckText(std::size_t index, const QString& text) const;

  // Where `text` is drawn in template entry `index`, in client-area pixels:
  // the lines as the control lays them out, cut to the control. nullopt for
  // controls that show no text, and for an empty text.
  std::optional<QRect> TextPlace(std::size_t index, const QString& text) const;

  // Why `title` does not fit the dialog's title bar (beside its "ok" when the
  // bar shows one), or why "ok" does not fit its button; nullopt when both fit.
  std::optional<std::string> CheckTitle(const QString& title) const;

 private:
  DialogTemplate template_;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace veltrano::ui
