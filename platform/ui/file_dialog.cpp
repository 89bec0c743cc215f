#include "platform/ui/file_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLayout>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "platform/ui/dialog_font.h"
#include "platform/ui/main_window.h"

namespace veltrano::ui {

namespace {

constexpr int kCompactMargin = 2;

// The toolkit's translations of one language, in force while it lives.
class ToolkitTranslation {
 public:
  explicit ToolkitTranslation(const QString& language) {
    if (language.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      return;
    }
    if (QCoreApplication::installTranslator(translator.get())) translator_ = std::move(translator);
  }
  ~ToolkitTranslation() {
    if (translator_) QCoreApplication::removeTranslator(translator_.get());
  }
  ToolkitTranslation(const ToolkitTranslation&) = delete;
  ToolkitTranslation& operator=(const ToolkitTranslation&) = delete;

 private:
  std::unique_ptr<QTranslator> translator_;
};

// Makes the toolkit's dialog fit the handheld's 240-pixel width: without
// the side bar of places, the back, forward and view buttons, and the file
// type row when there is no choice of types (the one filter still applies);
// with narrow margins.
void MakeCompact(QFileDialog& dialog, const QString& filter) {
  QStringList parts = {QStringLiteral("sidebar"), QStringLiteral("backButton"), QStringLiteral("forwardButton"),
                       QStringLiteral("listModeButton"), QStringLiteral("detailModeButton")};
  if (!filter.contains(QStringLiteral(";;"))) {
    parts << QStringLiteral("fileTypeLabel") << QStringLiteral("fileTypeCombo");
  }
  for (const QString& name : parts) {
    if (QWidget* part = dialog.findChild<QWidget*>(name)) part->hide();
  }
  if (QLayout* layout = dialog.layout()) {
    layout->setContentsMargins(kCompactMargin, kCompactMargin, kCompactMargin, kCompactMargin);
  }
  dialog.setSizeGripEnabled(false);
}

}  // namespace

std::optional<QString> RunFileDialog(const FileDialogRequest& request, FileDialogKind kind) {
  // Installed before the dialog is built, so that it is built in the language.
  const ToolkitTranslation translation(request.language);
  QFileDialog dialog(request.owner, request.title, request.initial_path, request.filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFont(DialogFont());
  dialog.setViewMode(QFileDialog::List);
  const bool save = kind == FileDialogKind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString& accept = save ? request.save_label : request.open_label;
  if (!accept.isEmpty()) dialog.setLabelText(QFileDialog::Accept, accept);
  const QRect screen = HandheldScreen(request.owner);
  if (!screen.isEmpty()) {
    MakeCompact(dialog, request.filter);
    dialog.setGeometry(screen);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace veltrano::ui
