// trugo: the handheld program on a device root.
//
//   trugo [--root DIR]
//
// DIR is the handheld's device root: "\My Documents\" is DIR/My Documents,
// "\Windows\" DIR/Windows (the registry is DIR/Windows/registry.reg), the
// program folder DIR/Program Files/Trugo. Without --root: $XDG_DATA_HOME/trugo.
//
// Exit codes: 0 the main menu was closed; 1 the data files could not be
// opened; 2 the command line was not understood.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/program_screens.h"
#include "platform/ui/dialog_font.h"
#include "platform/ui/ui_host.h"

int main(int argc, char** argv) {
  // The command line is read before the window system is reached, so that
  // --help and errors work without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The handheld program Trugo, run on a device root.\n"
      "Exit codes: 0 the main menu was closed; 1 the data files could not be opened; "
      "2 the command line was not understood."));
  parser.addHelpOption();
  QCommandLineOption root_option(QStringLiteral("root"),
                                 QStringLiteral("Device root (default $XDG_DATA_HOME/trugo)."),
                                 QStringLiteral("DIR"));
  parser.addOption(root_option);
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "trugo: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    // Without an application object the parser cannot know the program's name.
    QString help = parser.helpText();
    help.replace(QStringLiteral("<executable_name>"), QStringLiteral("trugo"));
    std::printf("%s", qPrintable(help));
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "trugo: unexpected argument %s\n", qPrintable(parser.positionalArguments().first()));
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trugo"));
  QApplication::setApplicationDisplayName(QStringLiteral("Trugo"));
  veltrano::ui::SetProgramCaption(QStringLiteral("Trugo"));
  if (!veltrano::ui::DialogFontInstalled()) {
    std::fprintf(stderr, "trugo: the dialog font %s is not installed (Debian package fonts-liberation); texts may not fit their controls\n",
                 veltrano::ui::kDialogFontFamily);
  }

  veltrano::trugo::HandheldOptions options;
  options.root = parser.isSet(root_option) ? std::filesystem::path(parser.value(root_option).toStdString())
                                           : veltrano::trugo::DefaultDeviceRoot();
  veltrano::trugo::FeedingBarnScreens barns;
  veltrano::trugo::HandheldApp handheld(options);
  veltrano::trugo::InstallProgramScreens(barns, handheld.files());
  return handheld.InitInstance() ? 0 : 1;
}
