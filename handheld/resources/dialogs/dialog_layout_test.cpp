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

}  // namespace
}  // namespace veltrano::trugo
