// The dialog font against the dialog-unit base, where dialogs open, and the
// layout check that every screen's template goes through.
#include <QFontMetrics>
#include <QRawFont>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_font.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/main_window.h"
#include "platform/ui/test_application.h"
#include "platform/ui/title_bar.h"

namespace veltrano::ui {
namespace {

class LayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  void TearDown() override { SetMainWindow(nullptr); }
};

// The average character as the base units count it: the alphabet in both
// cases, divided by 52.
double AverageCharacterWidth(const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
}

TEST_F(LayoutTest, DialogFontMatchesTheDialogUnitBase) {
  ASSERT_TRUE(DialogFontInstalled()) << kDialogFontFamily << " is missing: run scripts/install-deps";
  const QFont font = DialogFont();
  // Four units across are one average character: 4 * 6 / 5 = 4.8 pixels.
  const double base_width = 4.0 * kDluNumeratorX / kDluDenominatorX;
  EXPECT_NEAR(AverageCharacterWidth(font), base_width, 0.15);
  // Eight units down are one character cell: 8 * 3 / 2 = 12 pixels; a line
  // must fit in it, and not be much smaller.
  const int base_height = 8 * kDluNumeratorY / kDluDenominatorY;
  EXPECT_LE(QFontMetrics(font).height(), base_height);
  EXPECT_GE(QFontMetrics(font).height(), base_height - 2);
  // Greek, Cyrillic and the Central European letters of the text tables.
  for (char32_t ch : {U'ł', U'ő', U'č', U'Ω', U'λ', U'Ж', U'я', U'ø', U'ß'}) {
    EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(ch)) << static_cast<unsigned>(ch);
  }
  DialogTemplate t{901, "Font", 60, 40, {{ControlKind::kStatic, 10, "x", 0, 0, 20, 8}}};
  Dialog dialog(t);
  EXPECT_EQ(QFontInfo(dialog.GetDlgItem(10)->font()).family(), QString::fromLatin1(kDialogFontFamily));
}

TEST_F(LayoutTest, DialogsOpenAtTheTopLeftOfTheMainWindowsClientArea) {
  QWidget main;
  main.setFixedSize(kScreenClientWidth, kScreenClientHeight);
  main.move(300, 200);
  main.show();
  SetMainWindow(&main);
  const QPoint client = main.mapToGlobal(QPoint(0, 0));
  const auto client_place = [](const Dialog& dialog) {
    return QRect(dialog.ClientToScreen(QPoint(0, 0)), dialog.client_area()->size());
  };

  // Taller than half the screen and opened without a parent: still on it,
  // with its title bar just above the client area.
  Dialog tall(DialogTemplate{902, "Tall", 160, 170, {}});
  tall.Create();
  EXPECT_EQ(client_place(tall).topLeft(), client);
  EXPECT_TRUE(QRect(client, main.size()).contains(client_place(tall)));
  EXPECT_EQ(tall.geometry().topLeft(), client - QPoint(0, TitleBar::kHeight));

  // A small one that centres itself stays inside too.
  Dialog small(DialogTemplate{903, "Small", 100, 60, {}}, &tall);
  small.Create();
  small.CenterWindow();
  const QRect area(client, main.size());
  const QRect small_place = client_place(small);
  EXPECT_TRUE(area.contains(small_place)) << small_place.x() << "," << small_place.y();
  EXPECT_EQ(small_place.center().x(), area.center().x());

  // A dialog as the main window: the next one's client area lies on its
  // client area, under the title bar.
  Dialog menu(DialogTemplate{906, "Menu", 194, 154, {}});
  menu.SetClientSize(kScreenClientWidth, kScreenClientHeight);
  menu.move(300, 200);
  menu.Create();
  SetMainWindow(&menu);
  Dialog screen(DialogTemplate{907, "Screen", 194, 154, {}});
  screen.Create();
  EXPECT_EQ(client_place(screen).topLeft(), client_place(menu).topLeft());
  EXPECT_EQ(screen.geometry().topLeft(), menu.geometry().topLeft());  // title bar over title bar

  // The main window itself stays where it is.
  SetMainWindow(nullptr);
  EXPECT_EQ(MainWindow(), nullptr);
}

TEST_F(LayoutTest, PlacesInTheClientAreaNeverLeftOfOrAboveIt) {
  const QRect area(10, 20, 240, 268);
  EXPECT_EQ(PlaceInClientArea(area, QSize(100, 50), false), QRect(10, 20, 100, 50));
  EXPECT_EQ(PlaceInClientArea(area, QSize(100, 50), true), QRect(80, 129, 100, 50));
  // Larger than the area: its top-left, not above it.
  EXPECT_EQ(PlaceInClientArea(area, QSize(300, 300), true).topLeft(), area.topLeft());
}

TEST_F(LayoutTest, MainWindowIsForgottenWhenItIsDestroyed) {
  auto main = std::make_unique<QWidget>();
  SetMainWindow(main.get());
  main.reset();
  EXPECT_EQ(MainWindow(), nullptr);
  EXPECT_TRUE(MainClientArea().isEmpty());
}

// A template with one control of each text-showing kind.
DialogTemplate CheckedTemplate() {
  return DialogTemplate{904, "Check", 160, 170, {
      {ControlKind::kStatic, 10, "", 2, 2, 40, 8},             // one line
      {ControlKind::kStatic, 11, "", 2, 12, 40, 16},           // two lines
      {ControlKind::kButton, 12, "", 2, 30, 44, 14},
      {ControlKind::kCheckBox, 13, "", 2, 46, 60, 10},
      {ControlKind::kEdit, 14, "", 2, 58, 40, 12},
      {ControlKind::kEdit, 15, "", 2, 72, 80, 30, kMultiline},
      {ControlKind::kBitmap, 16, "", 2, 104, 16, 15},
      {ControlKind::kStatic, 17, "", 150, 2, 20, 8},           // beyond the dialog
      {ControlKind::kStatic, 18, "", 2, 175, 20, 8},           // beyond the screen
  }};
}

TEST_F(LayoutTest, CheckTellsWhichTextsDoNotFitTheirControls) {
  LayoutCheck check(CheckedTemplate());
  struct Case {
    std::size_t index;
    const char* text;
    bool fits;
  };
  const Case cases[] = {
      {0, "Timeout", true},
      {0, "Timeout Timeout", false},              // a one-line static does not wrap into a second line
      {1, "Timeout Timeout", true},               // a two-line static may
      {1, "Timeout Timeout Timeout Timeout", false},
      {1, "Arbejdslisterneforalle", false},       // one word wider than the control
      {2, "Load", true},
      {2, "Afprøvningerne", false},               // buttons never wrap
      {2, "Hent data", true},
      {3, "Ret", true},
      {3, "Ret alle felter nu", false},
      {4, "12345", true},
      {4, "123456789012", false},
      {5, "Ingen forbindelse til serveren", true},  // multi-line edits wrap
      {6, "anything at all, a bitmap shows no text", true},
      {0, "Ŋ\u4E2D", false},                      // a character the face lacks
  };
  for (const Case& c : cases) {
    const auto problem = check.CheckText(c.index, QString::fromUtf8(c.text));
    EXPECT_EQ(!problem.has_value(), c.fits) << c.index << " \"" << c.text << "\": " << problem.value_or("fits");
  }
  EXPECT_NE(check.CheckText(2, QStringLiteral("Afprøvningerne")).value_or("").find("px across"), std::string::npos);
  EXPECT_NE(check.CheckText(0, QStringLiteral("Timeout Timeout")).value_or("").find("2 lines"), std::string::npos);
}

TEST_F(LayoutTest, CheckTellsWhetherATitleFitsTheTitleBar) {
  const auto with_ok = [](std::uint32_t style) {
    return DialogTemplate{908, "Title", 194, 100, {{ControlKind::kButton, IDOK, "OK", 2, 2, 40, 14, style}}};
  };
  LayoutCheck beside_ok(with_ok(kHidden));  // the bar shows "ok"
  LayoutCheck alone(with_ok(0));            // the template's own OK shows
  EXPECT_EQ(beside_ok.CheckTitle(QStringLiteral("Valg sprog")), std::nullopt);
  EXPECT_NE(beside_ok.CheckTitle(QStringLiteral("\u4E2D")).value_or("").find("no character"), std::string::npos);
  // The longest title that fits beside "ok" and one letter more: that one
  // needs the room the button takes.
  QString title = QStringLiteral("Arbejdsliste");
  while (!beside_ok.CheckTitle(title)) title += QLatin1Char('x');
  EXPECT_NE(beside_ok.CheckTitle(title)->find("px across"), std::string::npos);
  EXPECT_EQ(alone.CheckTitle(title), std::nullopt);
  title += title;
  EXPECT_NE(alone.CheckTitle(title), std::nullopt);
}

TEST_F(LayoutTest, TextPlaceIsWhereACentredCaptionIsDrawn) {
  // Two centred captions side by side, 40 units (48 px) each.
  LayoutCheck check(DialogTemplate{909, "Menu", 100, 40, {
      {ControlKind::kStatic, 10, "", 0, 0, 40, 16, kAlignCenter},
      {ControlKind::kStatic, 11, "", 40, 0, 40, 16, kAlignCenter},
  }});
  const QRect hold = check.TextPlace(0, QStringLiteral("Hold")).value();
  const QRect orders = check.TextPlace(1, QStringLiteral("Bestilling")).value();
  EXPECT_NEAR(hold.center().x(), 24, 1);  // centred in its 48-px control
  EXPECT_NEAR(orders.center().x(), 48 + 24, 1);
  EXPECT_LT(hold.width(), orders.width());
  EXPECT_FALSE(hold.intersects(orders));
  // Two words wider than the control take two lines, each within it.
  const QRect work_list = check.TextPlace(0, QStringLiteral("Lista de trabajo")).value();
  EXPECT_GT(work_list.height(), QFontMetrics(DialogFont()).height());
  EXPECT_LE(work_list.right(), 47);
  // A word wider than the control is cut to it.
  EXPECT_EQ(check.TextPlace(0, QStringLiteral("Arbejdslisterneforalle")).value().width(), 48);
  EXPECT_EQ(check.TextPlace(0, QString()), std::nullopt);
}

TEST_F(LayoutTest, CheckFindsControlsOffTheDialogAndTheScreen) {
  LayoutCheck check(CheckedTemplate());
  std::vector<int> ids;
  for (const PlaceFault& fault : check.CheckPlaces()) ids.push_back(fault.control_id);
  EXPECT_EQ(ids, (std::vector<int>{17, 18}));

  LayoutCheck too_big(DialogTemplate{905, "Big", 210, 100, {}});
  ASSERT_EQ(too_big.CheckPlaces().size(), 1u);
  EXPECT_EQ(too_big.CheckPlaces()[0].control_id, 0);
}

}  // namespace
}  // namespace veltrano::ui
