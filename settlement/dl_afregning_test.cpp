/*
 * Tests the download window end to end through its named child widgets, with a fixed clock, a
 * temporary work and settings folder, a data protector keyed in that folder, and scripted message
 * boxes that record every caption and text and answer Yes/No with a preset value. Each test builds
 * a window with MakeWindow, optionally seeds download.dat first with WriteSettings, shows it,
 * drives widgets by clicking or setting text, and then checks widget state, the recorded boxes,
 * the work files and the rewritten settings file. Downloads run against SlaughterPeers services,
 * whose request log and configured replies let the tests check both success and failure.
 */
#include "settlement/dl_afregning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

#include <fstream>
#include <sstream>

#include "platform/base/clock.h"
#include "settlement/testing/slaughter_peers.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Records each box as "caption|text", so the expected strings below are the caption and the text
// joined by a bar.
class ScriptedDialogs : public WindowDialogs {
 public:
  void Inform(QWidget*, const QString& caption, const QString& text) override {
    shown.push_back((caption + "|" + text).toStdString());
  }
  // Every question gets the same answer, answer_yes, which a test sets before it clicks.
  bool AskYesNo(QWidget*, const QString& caption, const QString& text) override {
    asked.push_back((caption + "|" + text).toStdString());
    return answer_yes;
  }
  std::vector<std::string> shown;
  std::vector<std::string> asked;
  bool answer_yes = true;
};

class WindowTest : public ::testing::Test {
 protected:
  // The clock is fixed at 20 October 2002, so "yesterday", which the window puts in the period
  // end, is 191002 in ddmmyy. clock_ is declared before guard_, so it is constructed before the
  // override receives its address.
  WindowTest() : clock_(LocalTime{2002, 10, 20, 9, 0, 0, 0}), guard_(&clock_) {
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "settings");
    // If the key cannot be opened, the failure is recorded but the test goes on, and protector_
    // stays empty, so windows get a null protector.
    Result<dpapi::DataProtector> p = dpapi::DataProtector::Open(dir_ / "dpapi.key");
    EXPECT_TRUE(p.ok());
    if (p.ok()) protector_.emplace(std::move(p).value());
  }

  std::unique_ptr<TDLAfregning> MakeWindow(ServiceSettings services = {}) {
    WindowSetup setup;
    setup.work_folder = dir_ / "work";
    setup.services = std::move(services);
    setup.protector = protector_ ? &*protector_ : nullptr;
    setup.dialogs = &dialogs_;
    auto window = std::make_unique<TDLAfregning>(setup);
    // The window reads and writes settings/download.dat, the same file that WriteSettings fills.
    window->SetSettingsDir(dir_ / "settings");
    return window;
  }
  void WriteSettings(const std::string& text) {
    // Binary mode keeps the "\r\n" line ends exactly as the tests write them.
    std::ofstream(dir_ / "settings" / "download.dat", std::ios::binary) << text;
  }
  template <typename T>
  static T* Child(TDLAfregning& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  static void SelectRows(TDLAfregning& w, std::initializer_list<int> rows) {
    // Row numbers follow the order of the AddSupplier calls.
    for (int row : rows) Child<QListWidget>(w, "LevNrList")->item(row)->setSelected(true);
  }

  FixedClock clock_;
  ScopedClockOverride guard_;
  testsupport::TempDir dir_;
  std::optional<dpapi::DataProtector> protector_;
  ScriptedDialogs dialogs_;
};

TEST_F(WindowTest, OpensWithStoredChoicesAndYesterday) {
  WriteSettings("11223344\r\n\r\n\r\n010924\r\n010324\r\n2\r\n");
  auto w = MakeWindow();
  w->show();
  EXPECT_EQ(w->windowTitle(), "Download afregning");
  EXPECT_EQ(w->size(), QSize(322, 387));
  EXPECT_TRUE(Child<QRadioButton>(*w, "RadioTican")->isChecked());
  EXPECT_TRUE(Child<QLabel>(*w, "TicanLogo")->isVisible());
  EXPECT_FALSE(Child<QLabel>(*w, "DCLogo")->isVisible());
  EXPECT_FALSE(Child<QLabel>(*w, "SBLogo")->isVisible());
  EXPECT_EQ(Child<QLineEdit>(*w, "SENrEdit")->text(), "11223344");
  EXPECT_EQ(Child<QLineEdit>(*w, "PStartEdit")->text(), "010324");
  EXPECT_EQ(Child<QLineEdit>(*w, "PSlutEdit")->text(), "191002");
  EXPECT_FALSE(Child<QCheckBox>(*w, "KodeordCheck")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*w, "KodeordEdit")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Child<QLineEdit>(*w, "PStartEdit")->maxLength(), 6);
  EXPECT_FALSE(Child<QWidget>(*w, "Animate1")->isVisible());
}

TEST_F(WindowTest, NoSettingsFileAndCloseWithoutDownload) {
  auto w = MakeWindow();
  // The duplicate 123, the 0 and the -5 are ignored, which leaves 123 and 456.
  w->AddSupplier(123);
  w->AddSupplier(123);
  w->AddSupplier(0);
  w->AddSupplier(-5);
  w->AddSupplier(456);
  w->show();
  EXPECT_EQ(Child<QListWidget>(*w, "LevNrList")->count(), 2);
  for (const char* radio : {"RadioDC", "RadioTican", "RadioSB"}) EXPECT_FALSE(Child<QRadioButton>(*w, radio)->isChecked());
  for (const char* logo : {"DCLogo", "TicanLogo", "SBLogo"}) EXPECT_FALSE(Child<QLabel>(*w, logo)->isVisible());
  EXPECT_TRUE(Child<QCheckBox>(*w, "KodeordCheck")->isChecked());
  Child<QLineEdit>(*w, "SENrEdit")->setText("55");
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->ModalResultOk());
  // No button checked: stored as Danish Crown, the service a download would use.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "settings" / "download.dat"), "55\r\n\r\n\r\n\r\n191002\r\n1\r\n");
}

TEST_F(WindowTest, BrorupDisablesTheLoginEvenAfterBusy) {
  auto w = MakeWindow();
  w->show();
  Child<QRadioButton>(*w, "RadioSB")->click();
  EXPECT_TRUE(Child<QLabel>(*w, "SBLogo")->isVisible());
  for (const char* edit : {"SENrEdit", "IdEdit", "KodeordEdit"}) EXPECT_FALSE(Child<QWidget>(*w, edit)->isEnabled());
  // SetBusy(false) must not re-enable the login fields while Brorup is still chosen. Only choosing
  // another slaughterhouse does.
  w->SetBusy(true);
  EXPECT_FALSE(Child<QWidget>(*w, "AButton1")->isEnabled());
  EXPECT_FALSE(Child<QWidget>(*w, "LevNrList")->isEnabled());
  w->SetBusy(false);
  EXPECT_TRUE(Child<QWidget>(*w, "AButton1")->isEnabled());
  for (const char* edit : {"SENrEdit", "IdEdit", "KodeordEdit"}) EXPECT_FALSE(Child<QWidget>(*w, edit)->isEnabled());
  Child<QRadioButton>(*w, "RadioDC")->click();
  for (const char* edit : {"SENrEdit", "IdEdit", "KodeordEdit"}) EXPECT_TRUE(Child<QWidget>(*w, edit)->isEnabled());
  EXPECT_FALSE(Child<QLabel>(*w, "SBLogo")->isVisible());
}

TEST_F(WindowTest, WholeDownloadClosesTheWindow) {
  SlaughterPeers peers(dir_ / "peers");
  ASSERT_TRUE(peers.ok());
  WriteSettings(std::string(SlaughterPeers::kUser) + "\r\n" + SlaughterPeers::kPassword +
                "\r\n\r\n\r\n150902\r\n1\r\n");
  auto w = MakeWindow(peers.Services());
  for (int n : {4711, 4712, 4713}) w->AddSupplier(n);
  w->SetCategory("K");
  w->show();
  EXPECT_EQ(Child<QLineEdit>(*w, "KodeordEdit")->text(), SlaughterPeers::kPassword);  // plain-text fallback
  // Rows 0 and 2 are suppliers 4711 and 4713, so 4712 must appear neither in the requests nor in
  // slg.dat.
  SelectRows(*w, {0, 2});
  Child<QPushButton>(*w, "AButton1")->click();

  // front() is read only when the check fails, that is, when at least one box was shown.
  EXPECT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->ModalResultOk());
  EXPECT_EQ(peers.RequestLines().size(), 4u);  // portal and site for each of two suppliers
  EXPECT_NE(peers.Log().find("KAT=K&"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "work" / "slg.dat"));
  EXPECT_TRUE(fs::exists(dir_ / "work" / "slgsap.dat"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "work" / "slg.dat").find("4712"), std::string::npos);

  // Closing stored the choices, the password only protected.
  std::string stored = testsupport::ReadFileBytes(dir_ / "settings" / "download.dat");
  EXPECT_EQ(stored.find(SlaughterPeers::kPassword), std::string::npos) << stored;
  EXPECT_NE(stored.find("\r\n150902\r\n191002\r\n1\r\n"), std::string::npos) << stored;
  EXPECT_EQ(LoadDownloadSettings(dir_ / "settings" / "download.dat", &*protector_).password,
            SlaughterPeers::kPassword);
}

TEST_F(WindowTest, FailedDownloadKeepsTheWindowOpen) {
  // The portal is configured to answer "empty" for supplier 1, which gives the "Ingen data i
  // perioden" failure checked below.
  SlaughterPeers peers(dir_ / "peers", R"({"portal": {"1": "empty"}})");
  ASSERT_TRUE(peers.ok());
  auto w = MakeWindow(peers.Services());
  w->AddSupplier(1);
  w->show();
  Child<QRadioButton>(*w, "RadioDC")->click();
  Child<QLineEdit>(*w, "SENrEdit")->setText(SlaughterPeers::kUser);
  Child<QLineEdit>(*w, "KodeordEdit")->setText(SlaughterPeers::kPassword);
  Child<QLineEdit>(*w, "PStartEdit")->setText("010902");
  Child<QLineEdit>(*w, "PSlutEdit")->setText("200902");
  // The first click has no row selected, so it only produces the first box, which asks for
  // suppliers to be marked.
  Child<QPushButton>(*w, "AButton1")->click();  // nothing selected
  SelectRows(*w, {0});
  Child<QPushButton>(*w, "AButton1")->click();
  EXPECT_THAT(dialogs_.shown,
              ElementsAre("Slagteri afregning|Marker de leverandørnumre som du ønsker at downloade for.",
                          "Slagteri afregning|Fejl under download:\nIngen data i perioden ",
                          std::string("Slagteri afregning|") + texts::kNoSettlements));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(Child<QWidget>(*w, "AButton1")->isEnabled());
  // After the failure the animation is still visible while the button is enabled again.
  EXPECT_TRUE(Child<QWidget>(*w, "Animate1")->isVisible());
  EXPECT_TRUE(w->close());
  // Closing succeeds at once because no download is running. The result is still OK because
  // Download was pressed.
  EXPECT_TRUE(w->ModalResultOk());  // Download was pressed: exit code 1
}

TEST_F(WindowTest, ClosingDuringADownloadAsksAndAborts) {
  SlaughterPeers peers(dir_ / "peers");
  ASSERT_TRUE(peers.ok());
  // These five output files are pre-created so the test can see that the aborted download removes
  // them all.
  for (const char* name : {"slg.dat", "slgtic.dat", "slgsap.dat", "slgdmc.dat", "slgsb.dat"}) {
    std::ofstream(dir_ / "work" / name) << "old";
  }
  WriteSettings(std::string(SlaughterPeers::kUser) + "\r\n" + SlaughterPeers::kPassword +
                "\r\n\r\n\r\n150902\r\n1\r\n");
  auto w = MakeWindow(peers.Services());
  w->AddSupplier(1);
  w->AddSupplier(2);
  w->show();
  SelectRows(*w, {0, 1});
  QStatusBar* status = Child<QStatusBar>(*w, "StatusBar");
  bool asked_to_close = false;
  QObject::connect(status, &QStatusBar::messageChanged, [&](const QString& text) {
    if (text == texts::kConnected && !asked_to_close) {
      asked_to_close = true;
      // The close is posted rather than called inside the signal handler. Because click() returns
      // only after the download, the posted close can run only if the window processes events
      // during the download.
      QTimer::singleShot(0, w.get(), [&] { w->close(); });
    }
  });
  Child<QPushButton>(*w, "AButton1")->click();

  EXPECT_TRUE(asked_to_close);
  EXPECT_THAT(dialogs_.asked,
              ElementsAre("Slagteri afregning|Der er en download igang - ønsker du at afbryde den?"));
  EXPECT_TRUE(dialogs_.shown.empty()) << dialogs_.shown.front();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->ModalResultOk());
  for (const char* name : {"slg.dat", "slgtic.dat", "slgsap.dat", "slgdmc.dat", "slgsb.dat"}) {
    EXPECT_FALSE(fs::exists(dir_ / "work" / name)) << name;
  }
  // At most one request is expected, since the abort follows the connection and may come before or
  // after the first request is sent.
  EXPECT_LE(peers.RequestLines().size(), 1u);
  // The settings file is written even when the window closes through an abort.
  EXPECT_TRUE(fs::exists(dir_ / "settings" / "download.dat"));
}

TEST_F(WindowTest, AnsweringNoLetsTheDownloadFinish) {
  SlaughterPeers peers(dir_ / "peers");
  ASSERT_TRUE(peers.ok());
  // Answering No makes the close attempt return false, and the download carries on.
  dialogs_.answer_yes = false;
  WriteSettings(std::string(SlaughterPeers::kUser) + "\r\n" + SlaughterPeers::kPassword +
                "\r\n\r\n\r\n150902\r\n1\r\n");
  auto w = MakeWindow(peers.Services());
  w->AddSupplier(1);
  w->show();
  SelectRows(*w, {0});
  bool tried = false;
  QObject::connect(Child<QStatusBar>(*w, "StatusBar"), &QStatusBar::messageChanged, [&](const QString& text) {
    if (text == texts::kConnected && !tried) {
      tried = true;
      QTimer::singleShot(0, w.get(), [&] { EXPECT_FALSE(w->close()); });
    }
  });
  Child<QPushButton>(*w, "AButton1")->click();
  EXPECT_EQ(dialogs_.asked.size(), 1u);
  // The window is hidden because the finished download closed it, not because of the refused
  // close.
  EXPECT_FALSE(w->isVisible());  // closed by the finished download
  EXPECT_TRUE(fs::exists(dir_ / "work" / "slg.dat"));
}

}  // namespace
}  // namespace veltrano::settlement

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // This keeps the windows that tests close from asking the application to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
