// The modal dialog every handheld screen derives from: built from a template
// table, its controls addressed by id, its events dispatched as the window
// messages the screens are written against (commands, notifications, timers,
// private messages, keys through PreTranslateMessage).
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
class UpDownControl;

class Dialog : public QDialog, public Window {
 public:
  // Builds the controls of `tmpl` at once (hidden until the dialog runs), so
  // a constructor may bind and prepare them. The template is copied.
  explicit Dialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
  ~Dialog() override;

  const DialogTemplate& dialog_template() const { return template_; }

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

  // Sends a key message straight to its target widget: the dialog's own
  // handling of Enter and Escape (OK and Cancel) is skipped.
  void DispatchDirect(const Message& msg);

  // QWidget overrides that feed the message handlers.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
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

  DialogTemplate template_;
  std::map<int, QWidget*> controls_;
  std::vector<QWidget*> template_controls_;  // by template entry
  bool ended_ = false;
  int end_result_ = 0;
  bool modal_ = false;
  bool initialised_ = false;
};

}  // namespace veltrano::ui
