// The modal dialog every handheld screen derives from: built from a template
// table, its controls addressed by id, its events dispatched as the window
// messages the screens are written against (commands, notifications, timers,
// private messages, keys through PreTranslateMessage). Its window is the
// handheld's title bar (title_bar.h) over the client area that holds the
// controls; control places and sizes are client coordinates.
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/notify.h"
#include "platform/ui/window.h"

class QColor;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;

namespace veltrano::ui {

class Control;
class TitleBar;
class UpDownControl;

class Dialog : public QDialog, public Window {
 public:
  // Builds the controls of `tmpl` at once (hidden until the dialog runs), so
  // a constructor may bind and prepare them. The template is copied.
  explicit Dialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
  ~Dialog() override;

  const DialogTemplate& dialog_template() const { return template_; }

  // The widget under the title bar that holds the controls (the client area).
  QWidget* client_area() const { return client_; }
  // Sets the client area's size (the window grows by the title bar).
  void SetClientSize(int width, int height);
  // A point of the client area in screen coordinates.
  QPoint ClientToScreen(QPoint client_point) const;

  // The title bar: it shows the navigation bar text when the screen set one,
  // else its caption, and "ok" when the template's OK button (IDOK) is hidden
  // or missing. Pressing "ok" is a click on that OK button: WM_COMMAND IDOK,
  // BN_CLICKED, so the screen's own OK handling runs with all its rules.
  TitleBar& title_bar() const { return *title_bar_; }
  // What the device's shell call for the navigation bar does: the title bar
  // shows `text` in place of the caption while this screen is on top.
  void SetNavigationBarText(const QString& text);
  // The text the title bar shows.
  QString TitleText() const;

  // Runs the dialog modally: OnInitDialog, then the event loop until
  // EndDialog; returns the value passed to EndDialog.
  int DoModal();
  // Shows the dialog without a modal loop (embedding and tests): runs
  // OnInitDialog and shows it. EndDialog then only hides it.
  void Create();
  // Ends the dialog with `result` (IDOK, IDCANCEL or any other value).
  void EndDialog(int result);
  bool ended() const { return ended_; }
  int dialog_result() const { return end_result_; }

  // Controls by id. GetDlgItem answers null for an unknown id.
  QWidget* GetDlgItem(int id) const;
  template <class T>
  T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
  QLineEdit* Edit(int id) const;
  QComboBox* Combo(int id) const;
  QListWidget* List(int id) const;
  QProgressBar* Progress(int id) const;
  UpDownControl* Spin(int id) const;
  // The widget built for entry `index` of the template, or the control bound
  // in its place; null for an index outside the template.
  QWidget* TemplateControl(std::size_t index) const;
  // The id of a control of this dialog; -1 for other widgets.
  int GetDlgCtrlID(const QWidget* widget) const;
  // The id of the control that has the keyboard focus; 0 when none has.
  int GetFocusId() const;

  QString GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const QString& text);
  // The field's text as a decimal integer; *ok false when it is not one.
  int GetDlgItemInt(int id, bool* ok = nullptr) const;
  void SetDlgItemInt(int id, int value);
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;
  void ShowControl(int id, bool show);
  void EnableControl(int id, bool enable);
  bool IsControlVisible(int id) const;  // the control's own show state
  // Most bytes an edit takes (0 = no limit).
  void LimitText(int id, int bytes);
  void GotoDlgCtrl(int id);
  void NextDlgCtrl();
  void PrevDlgCtrl();
  // Text colour and background of one control (statics, edits, buttons);
  // nullopt restores the default.
  void SetControlColours(int id, std::optional<QColor> text, std::optional<QColor> background);

  // Puts a control of our own in place of the template's control `id` (a
  // custom-class placeholder such as "HerdGrid", or a standard control that a
  // screen wants to subclass): the control takes the id, place, visibility,
  // enabled state and text of the template's control, which is deleted.
  // REQUIRES: `id` is in the template; `control` outlives the dialog or is
  // destroyed before it (members of the screen are fine).
  void BindControl(int id, QWidget& control);

  // Dialogs open with their client area at the top-left of the main
  // window's client area (main_window.h). CenterWindow, called from
  // OnInitDialog, centres the dialog in that area instead, never left of or
  // above it.
  void CenterWindow();

  void SetWindowText(const QString& text);
  QString GetWindowText() const;

  // Exchanges data between members and controls through DoDataExchange;
  // `save` true reads and checks the controls, false writes them. Returns
  // false after a failed check (the message was shown).
  bool UpdateData(bool save = true);

  // The program's message box (host, caption = program name unless given),
  // owned by this dialog. Returns IDOK, IDCANCEL, IDYES or IDNO.
  int MessageBox(const QString& text, unsigned type = 0, const QString& caption = QString());

  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  // Called by the key router for every key message of this dialog's widgets
  // before they reach them; public so that the router can reach it.
  bool RoutePreTranslate(const Message& msg) { return PreTranslateMessage(msg); }

 protected:
  // After the controls exist and before the dialog shows. Base: loads the
  // data (UpdateData(false)). Return true to focus the first tab stop.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx);
  // WM_COMMAND: control or menu id, notification code, sender's window id.
  // Return true when handled. Base: IDOK → OnOK, IDCANCEL → OnCancel.
  virtual bool OnCommand(int id, int code, LPARAM lParam);
  // WM_NOTIFY from a control; the answer goes back to the sender.
  virtual LRESULT OnNotify(int idCtrl, NotifyHeader* header);
  virtual void OnTimer(unsigned id);
  // Every key message (WM_KEYDOWN, WM_CHAR, WM_HOTKEY) of the dialog and its
  // controls comes here first; return true to consume it.
  virtual bool PreTranslateMessage(const Message& msg);
  // Messages from WM_USER on (the reader messages among them).
  virtual LRESULT OnPrivateMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam);
  // Base: UpdateData(true), and EndDialog(IDOK) when it passed.
  virtual void OnOK();
  // Base: EndDialog(IDCANCEL).
  virtual void OnCancel();
  // WM_CLOSE. Base: OnCancel.
  virtual void OnClose();
  virtual void OnSize(int width, int height);

  // Translates and dispatches a key message straight to its target widget,
  // past the dialog's own handling of Enter and Escape (OK and Cancel): a
  // key-down arrives there as the key-down and the character it types
  // (Enter 13, Escape 27, Backspace 8, Tab 9, ...). To a control of our own
  // the character follows as a posted WM_CHAR, which passes this screen's
  // PreTranslateMessage first; a standard widget gets both in one key event.
  void DispatchDirect(const Message& msg);

  // QWidget overrides that feed the message handlers.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  void BuildControls();
  QWidget* CreateControl(const ControlTemplate& ct);
  void Register(int id, QWidget* widget);
  void WireNotifications(int id, QWidget* widget, const ControlTemplate& ct);
  void PrepareToShow();
  void PlaceInOpeningArea(bool centred);
  void RefreshTitle();

  DialogTemplate template_;
  TitleBar* title_bar_;  // children, owned by Qt
  QWidget* client_;
  std::optional<QString> navigation_text_;
  std::map<int, QWidget*> controls_;
  std::vector<QWidget*> template_controls_;  // by template entry
  bool ended_ = false;
  int end_result_ = 0;
  bool modal_ = false;
  bool initialised_ = false;
};

}  // namespace veltrano::ui
