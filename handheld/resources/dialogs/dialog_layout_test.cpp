// Every registered dialog template in every language: each control on the
// handheld's screen, and each text it shows (its template text and the texts
// its screen sets while running) fitting the control in the dialog font, and
// its title (caption and navigation bar texts) fitting the title bar beside
// its "ok". A new screen is checked as soon as its template is registered.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/dialog_font.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/test_application.h"

namespace veltrano::trugo {
namespace {

struct Failure {
  int template_number;
  int control_id;
  std::string language;  // a language code, "template" or "fixed" (every language), or "-" for places
  std::string text;
  std::string problem;
};

class DialogLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::TestApplication(); }
  void TearDown() override { LanguageIndex = saved_language_; }

  int saved_language_ = LanguageIndex;
};

std::string Listing(const std::vector<Failure>& failures) {
  std::ostringstream out;
  for (const Failure& f : failures) {
    out << "template " << f.template_number << ", control " << f.control_id << ", " << f.language;
    if (!f.text.empty()) out << ": \"" << f.text << "\"";
    out << ": " << f.problem << "\n";
  }
  return out.str();
}

// Each text with the language it is shown in: the template's own text and
// the texts the screen sets while it runs.
std::vector<std::pair<std::string, std::string>> TextsOf(const std::string& template_text,
                                                         const std::vector<ui::RunTimeText>& run_time_texts) {
  std::vector<std::pair<std::string, std::string>> texts;
  if (!template_text.empty()) texts.emplace_back("template", template_text);
  for (const ui::RunTimeText& shown : run_time_texts) {
    if (shown.table == 0) {
      texts.emplace_back("fixed", shown.fixed);
      continue;
    }
    for (int language = 0; language < kLanguageCount; ++language) {
      LanguageIndex = language;
      texts.emplace_back(std::string(LanguageCode(language)), TableTextUtf8(shown.table, shown.row));
    }
  }
  return texts;
}

TEST_F(DialogLayoutTest, TheDialogFontIsInstalled) {
  EXPECT_TRUE(ui::DialogFontInstalled()) << ui::kDialogFontFamily << " is missing: run scripts/install-deps";
}

TEST_F(DialogLayoutTest, EveryTemplateInEveryLanguageFitsTheScreen) {
  ASSERT_FALSE(DialogTemplateNumbers().empty());
  std::vector<Failure> failures;
  int texts_checked = 0;
  for (int number : DialogTemplateNumbers()) {
    const ui::DialogTemplate& tmpl = DialogTemplateById(number);
    EXPECT_EQ(tmpl.id, number) << "template registered under another number";
    ui::LayoutCheck check(tmpl);
    for (const ui::PlaceFault& fault : check.CheckPlaces()) failures.push_back({number, fault.control_id, "-", "", fault.problem});
    for (const auto& [language, text] : TextsOf(tmpl.caption, tmpl.title_texts)) {
      ++texts_checked;
      if (auto problem = check.CheckTitle(QString::fromStdString(text))) {
        failures.push_back({number, 0, language, text, "title bar: " + *problem});
      }
    }
    for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
      for (const auto& [language, text] : TextsOf(tmpl.controls[i].text, tmpl.controls[i].run_time_texts)) {
        ++texts_checked;
        if (auto problem = check.CheckText(i, QString::fromStdString(text))) {
          failures.push_back({number, tmpl.controls[i].id, language, text, *problem});
        }
      }
    }
  }
  EXPECT_GT(texts_checked, 16 * 8);  // the main menu's captions alone in every language
  EXPECT_TRUE(failures.empty()) << failures.size() << " texts or controls do not fit:\n" << Listing(failures);
}

// The texts a control may show in `language`: what its screen sets, else its
// template text.
std::vector<std::string> TextsIn(int language, const ui::ControlTemplate& control) {
  std::vector<std::string> texts;
  for (const ui::RunTimeText& shown : control.run_time_texts) {
    if (shown.table == 0) {
      texts.push_back(shown.fixed);
      continue;
    }
    LanguageIndex = language;
    texts.push_back(TableTextUtf8(shown.table, shown.row));
  }
  if (texts.empty() && !control.text.empty()) texts.push_back(control.text);
  return texts;
}

// Screens whose statics stand side by side while shown together: the main
// menu's captions, cell by cell. (Elsewhere neighbouring labels are
// alternatives, such as the sow card's feeding rows of each maker.)
constexpr int kSharedRoomTemplates[] = {kMainMenuTemplate};

// Neighbouring statics must not draw their texts over each other: each
// text one may show against each text the other may show, in the same
// language, a pixel apart at least. The barn captions show any barn's name.
TEST_F(DialogLayoutTest, TextsOfNeighbouringControlsStayApartInEveryLanguage) {
  std::vector<Failure> failures;
  int pairs_checked = 0;
  for (int number : kSharedRoomTemplates) {
    const ui::DialogTemplate& tmpl = DialogTemplateById(number);
    ui::LayoutCheck check(tmpl);
    for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
      for (std::size_t j = i + 1; j < tmpl.controls.size(); ++j) {
        const ui::ControlTemplate& a = tmpl.controls[i];
        const ui::ControlTemplate& b = tmpl.controls[j];
        if (a.kind != ui::ControlKind::kStatic || b.kind != ui::ControlKind::kStatic) continue;
        // Side by side or overlapping: a unit apart at most.
        if (!QRect(a.x - 1, a.y, a.cx + 2, a.cy).intersects(QRect(b.x, b.y, b.cx, b.cy))) continue;
        ++pairs_checked;
        for (int language = 0; language < kLanguageCount; ++language) {
          for (const std::string& left : TextsIn(language, a)) {
            for (const std::string& right : TextsIn(language, b)) {
              const auto place_a = check.TextPlace(i, QString::fromStdString(left));
              const auto place_b = check.TextPlace(j, QString::fromStdString(right));
              if (!place_a || !place_b || !place_a->adjusted(-1, 0, 1, 0).intersects(*place_b)) continue;
              failures.push_back({number, a.id, std::string(LanguageCode(language)), left,
                                  "runs into control " + std::to_string(b.id) + "'s \"" + right + "\""});
            }
          }
        }
      }
    }
  }
  EXPECT_GE(pairs_checked, 12);  // the main menu's four rows of captions
  EXPECT_TRUE(failures.empty()) << failures.size() << " texts run into their neighbours:\n" << Listing(failures);
}

}  // namespace
}  // namespace veltrano::trugo
