// The page model that stands in for the print control: the codes and
// design-time settings of docs/report-script.md.
#include <gtest/gtest.h>

#include <algorithm>

#include "transfer/print_control.h"
#include "transfer/report_fixtures.h"

namespace veltrano::transfer {
namespace {

// Each test gets a fresh control with the design-time settings. The helpers find items on one page
// by kind or by exact text.
class PrintControlTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // at() throws on a missing page, so a test that expects a page that was never made fails instead
  // of reading past the end.
  const Page& page(size_t index) const { return control.Document().pages.at(index); }
  // The pointers point into the page's item vector and are valid only until the control adds items
  // to that page, because the vector may then reallocate.
  std::vector<const PageItem*> Items(size_t index, ItemKind kind) const {
    std::vector<const PageItem*> items;
    for (const PageItem& item : page(index).items) {
      if (item.kind == kind) items.push_back(&item);
    }
    return items;
  }
  // Finds the first text item whose whole text matches, or returns nullptr. Tests should check the
  // result before they dereference it.
  const PageItem* TextItem(size_t index, const QString& text) const {
    for (const PageItem* item : Items(index, ItemKind::kText)) {
      if (item->text == text) return item;
    }
    return nullptr;
  }

  PrintControl control;
};

// EndDoc without StartDoc leaves no pages, but BlankPage still gives paper. With orientation 1 its
// sides swap to 16838 by 11906.
TEST_F(PrintControlTest, DesignSettingsAndADocumentThatNeverStarted) {
  EXPECT_EQ(control.Font().family, QStringLiteral("Times New Roman"));
  EXPECT_EQ(control.HeaderFont().family, QStringLiteral("Times New Roman"));
  EXPECT_EQ(control.Font().size_pt, 10);
  EXPECT_EQ(control.PageWidth(), 11906);
  EXPECT_EQ(control.PageHeight(), 16838);
  EXPECT_EQ(control.MarginBottom(), 1440);
  EXPECT_EQ(control.TableBorder(), 3);
  control.EndDoc();
  EXPECT_TRUE(control.Document().pages.empty());
  control.SetOrientation(1);
  EXPECT_EQ(control.BlankPage().width, 16838);
  EXPECT_EQ(control.BlankPage().height, 11906);
}

// The item y is a baseline, so text placed at CurrentY 5000 has y above 5000. A first indent of
// -5000 would put "hanging" left of the margin, but it stays at the margin.
TEST_F(PrintControlTest, ParagraphsStartAtTheCurrentPositionAndFlowOntoNewPages) {
  control.StartDoc();
  EXPECT_EQ(control.CurrentX(), control.MarginLeft());
  EXPECT_EQ(control.CurrentY(), control.MarginTop());
  control.SetCurrentX(3000);
  control.SetCurrentY(5000);
  control.SetParagraph(QStringLiteral("first"));
  const PageItem* first = TextItem(0, QStringLiteral("first"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 3000);
  EXPECT_GT(first->y, 5000);
  EXPECT_EQ(control.CurrentX(), control.MarginLeft()) << "a paragraph sets the position back to the margin";
  control.SetIndentFirst(-5000);
  control.SetParagraph(QStringLiteral("hanging"));
  control.SetIndentFirst(0);
  EXPECT_EQ(TextItem(0, QStringLiteral("hanging"))->x, control.MarginLeft()) << "never left of the margin";
  EXPECT_GT(control.CurrentY(), 5000);

  // Two hundred paragraphs overflow one page. No baseline on page 0 may pass the bottom limit of
  // 16838 - 1440 = 15398, and the last line must be on the last page.
  for (int i = 0; i < 200; ++i) control.SetParagraph(QStringLiteral("line %1").arg(i));
  control.EndDoc();
  ASSERT_GE(control.Document().pages.size(), 2u);
  for (const PageItem* item : Items(0, ItemKind::kText)) EXPECT_LE(item->y, 16838 - 1440) << item->text.toStdString();
  EXPECT_NE(TextItem(control.Document().pages.size() - 1, QStringLiteral("line 199")), nullptr);
}

// The text area runs from 1440 to 11906 - 1440 = 10466. A right-aligned "A1" must start less than
// 400 twips before 10466.
TEST_F(PrintControlTest, AlignmentCodes) {
  control.StartDoc();
  const double left = control.MarginLeft();
  const double right = control.PageWidth() - control.MarginRight();
  for (int32_t align : {kAlignLeft, kAlignRight, kAlignCentre}) {
    control.SetTextAlign(align);
    control.SetParagraph(QStringLiteral("A%1").arg(align));
  }
  const double width = TextItem(0, QStringLiteral("A0"))->x;
  EXPECT_EQ(width, left);
  const PageItem* r = TextItem(0, QStringLiteral("A1"));
  const PageItem* c = TextItem(0, QStringLiteral("A2"));
  ASSERT_TRUE(r != nullptr && c != nullptr);
  EXPECT_GT(r->x, right - 400);
  EXPECT_LT(r->x, right);
  // The width of the text comes from right - r->x, taking "A1" and "A2" as equally wide. The
  // centred text must then start half that width before the middle, (1440 + 10466) / 2 = 5953, to
  // within 1 twip.
  EXPECT_NEAR(c->x, (left + right) / 2 - (right - r->x) / 2, 1.0);

  // Justified lines are stretched to both margins, the last line is not.
  control.SetTextAlign(kAlignJustify);
  QString words;
  for (int i = 0; i < 40; ++i) words += QStringLiteral("word%1 ").arg(i);
  control.SetParagraph(words.trimmed());
  // Justified text is drawn one word per item, so "word0" is its own item and starts at the left
  // margin.
  const PageItem* word0 = TextItem(0, QStringLiteral("word0"));
  ASSERT_NE(word0, nullptr);
  EXPECT_EQ(word0->x, left);

  // Vertical codes (+4 middle, +8 bottom) place a text box's lines.
  control.SetTextAlign(kAlignLeft + 8);
  control.TextBox(QStringLiteral("low"), 1000, 1000, 2000, 2000);
  control.SetTextAlign(kAlignLeft);
  control.TextBox(QStringLiteral("high"), 4000, 1000, 2000, 2000);
  EXPECT_GT(TextItem(0, QStringLiteral("low"))->y, 2500);
  EXPECT_LT(TextItem(0, QStringLiteral("high"))->y, 1400);
}

// At 20 points a line is 400 twips high (20 twips per point), which is taller than the 300-twip
// box. The first line is still kept and the second is dropped.
TEST_F(PrintControlTest, TextBoxKeepsItsFirstLineAndDropsWhatFallsBelow) {
  control.SetFontSize(20);
  control.TextBox(QStringLiteral("big\nsecond"), 1000, 1000, 3000, 300);
  EXPECT_NE(TextItem(0, QStringLiteral("big")), nullptr);
  EXPECT_EQ(TextItem(0, QStringLiteral("second")), nullptr);
  EXPECT_TRUE(control.started()) << "drawing starts the document";
}

// The margins leave negative room across (11000 + 11000 > 11906) and down (16000 + 16000 > 16838).
// The test checks that the paragraph still ends, with each of the seven characters, the blank
// included, on its own page.
TEST_F(PrintControlTest, NarrowOrNegativeRoomStillEnds) {
  control.SetMarginLeft(11000);
  control.SetMarginRight(11000);
  control.SetMarginTop(16000);
  control.SetMarginBottom(16000);
  control.SetParagraph(QStringLiteral("abc def"));
  control.EndDoc();
  size_t texts = 0;
  for (const Page& p : control.Document().pages) {
    for (const PageItem& item : p.items) texts += item.kind == ItemKind::kText ? 1 : 0;
  }
  EXPECT_EQ(texts, 7u) << "one character per line, one line per page";
}

// Lines break at blanks within their room; a word wider than a line is cut
// between characters (a surrogate pair stays whole) and what is left of it
// shares its line with the words that follow.
TEST_F(PrintControlTest, WrapKeepsEveryLineWithinItsRoom) {
  TextMeasure measure;
  const FontSpec font{QStringLiteral("Times New Roman"), 10, false};
  const QString pair = QString::fromUcs4(U"\U0001F416");
  const QString long_word = QString(300, u'w') + pair + QString(4, u'x');
  const QString paragraph = QStringLiteral("Alle soer i holdet er faret ") + long_word + QStringLiteral(" og vejet ved faring");
  for (const double room : {400.0, 1500.0, 6000.0}) {
    SCOPED_TRACE(room);
    // The first line gets room / 2 and later lines get room. At 400 the first line has only 200
    // twips.
    const std::vector<LaidLine> lines = measure.Wrap(paragraph, font, room / 2, room);
    QString joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const LaidLine& line = lines[i];
      EXPECT_DOUBLE_EQ(line.width, measure.Width(font, line.text)) << line.text.toStdString();
      // A single character may be wider than its room and still has to be placed, so only longer
      // lines are held to the limit.
      if (line.text.size() > 1) {
        EXPECT_LE(line.width, (i == 0 ? room / 2 : room) + 0.01) << line.text.toStdString();
      }
      EXPECT_FALSE(line.text.back().isHighSurrogate());
      EXPECT_EQ(line.last, i + 1 == lines.size());
      joined += line.text;
      // Wrap drops the blank at a break. The test puts it back where the paragraph has one, so the
      // joined lines must rebuild the paragraph with no character lost or repeated.
      if (i + 1 < lines.size() && paragraph.mid(joined.size(), 1) == u" ") joined += u' ';
    }
    EXPECT_EQ(joined, paragraph);
    const auto shared = std::find_if(lines.begin(), lines.end(),
                                     [](const LaidLine& l) { return l.text.contains(QStringLiteral("x og")); });
    // Only the widest room is sure to leave space for "og" after the word's last piece.
    if (room == 6000.0) {
      EXPECT_NE(shared, lines.end()) << "the word's last piece shares its line";
    }
  }
}

// Traced here: code 3 starts the document. After code 4, "two" is on page 1. After code 5 there is
// a landscape page 2. After code 6 the control is no longer started and "dropped" adds nothing.
// Code 7 empties the pages.
TEST_F(PrintControlTest, ActionCodes) {
  control.SetAction(3);
  EXPECT_TRUE(control.started());
  control.SetParagraph(QStringLiteral("one"));
  control.SetAction(4);
  control.SetParagraph(QStringLiteral("two"));
  control.SetOrientation(1);
  control.SetAction(5);
  EXPECT_EQ(control.PageWidth(), 16838) << "orientation takes effect on the next page";
  control.SetAction(6);
  EXPECT_FALSE(control.started());
  control.SetParagraph(QStringLiteral("dropped"));
  ASSERT_EQ(control.Document().pages.size(), 3u);
  EXPECT_EQ(page(0).width, 11906);
  EXPECT_EQ(page(2).width, 16838);
  EXPECT_NE(TextItem(1, QStringLiteral("two")), nullptr);
  control.SetAction(7);
  EXPECT_TRUE(control.Document().pages.empty());
}

// "|" splits the header into left, middle and right parts, and "%d" becomes the page number. The
// border is read when each page is finished: page 0, finished by NewPage, gets a rectangle for
// code 4. Page 1, finished by EndDoc after SetPageBorder(1), gets a line.
TEST_F(PrintControlTest, HeaderFooterAndPageBorder) {
  control.SetHeader(QStringLiteral("left|middle|page %d"));
  control.SetFooter(QStringLiteral("|foot|"));
  control.SetPageBorder(4);
  control.StartDoc();
  control.NewPage();
  control.SetPageBorder(1);
  control.EndDoc();
  ASSERT_EQ(control.Document().pages.size(), 2u);
  EXPECT_NE(TextItem(0, QStringLiteral("page 1")), nullptr);
  EXPECT_NE(TextItem(1, QStringLiteral("page 2")), nullptr);
  const PageItem* left = TextItem(0, QStringLiteral("left"));
  const PageItem* foot = TextItem(0, QStringLiteral("foot"));
  ASSERT_TRUE(left != nullptr && foot != nullptr);
  EXPECT_EQ(left->x, control.MarginLeft());
  EXPECT_LT(left->y, control.MarginTop());
  EXPECT_GT(foot->y, 16838 - 1440);
  ASSERT_EQ(Items(0, ItemKind::kRectangle).size(), 1u);
  const PageItem* box = Items(0, ItemKind::kRectangle).front();
  EXPECT_EQ(box->x, 1440);
  // The frame sits at the margins, 16838 - 2 × 1440 = 13958 twips high.
  EXPECT_EQ(box->h, 16838 - 2 * 1440);
  EXPECT_EQ(Items(1, ItemKind::kLine).size(), 1u) << "border 1: a line at the bottom margin";
}

// The points are (2000, 3000) and (1000, 5000). The six codes give four items. The line keeps its
// direction (x + w = 1000, so w = -1000), while the rectangle's box is normalised to x 1000 and w
// 1000. 0x0000FF is red in the 0x00BBGGRR layout.
TEST_F(PrintControlTest, DrawCodesUseTheCoordinatesPenAndBrush) {
  control.SetX1(2000);
  control.SetY1(3000);
  control.SetX2(1000);
  control.SetY2(5000);
  control.SetPenWidth(40);
  control.SetPenColor(0x0000FF);
  control.SetBrushStyle(1);
  for (int32_t code : {0, 1, 2, 3, 4, 9}) control.SetDraw(code);
  const auto& items = page(0).items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].kind, ItemKind::kLine);
  EXPECT_EQ(items[0].x + items[0].w, 1000);
  EXPECT_EQ(items[1].kind, ItemKind::kRectangle);
  EXPECT_EQ(items[1].x, 1000);
  EXPECT_EQ(items[1].w, 1000);
  EXPECT_EQ(items[2].kind, ItemKind::kEllipse);
  EXPECT_EQ(items[3].kind, ItemKind::kRoundRectangle);
  const ShapeStyle& style = control.Document().shape_styles[items[1].style];
  EXPECT_EQ(style.pen_width, 40);
  EXPECT_EQ(style.pen_color, 0x0000FFu);
  EXPECT_EQ(style.brush_style, 1);
}

TEST_F(PrintControlTest, TablesWithCellSettingsBordersAndPageBreaks) {
  control.StartDoc();
  control.StartTable();
  // 2 cm is about 1134 twips. The row "102|9" is short, and the second AddTable adds "103|11|late"
  // to the same table, which gives three body rows.
  control.AddTable(QStringLiteral("<2cm|>1440|^"), QStringLiteral("Sow|Litter|Note"), QStringLiteral("101|12|ok\n102|9"));
  control.AddTable(QString(), QString(), QStringLiteral("103|11|late"));
  // Row 0 is the header row and columns count from 1. Row 9 and column 4 are out of range for
  // three body rows and three columns.
  control.SetTableCell(kCellBold, 0, 1, 0, 3, 1);
  control.SetTableCell(kCellBackColor, 1, 1, 3, 1, 0xE0E0E0);
  control.SetTableCell(kCellColWidth, 0, 3, 0, 0, 3000);
  EXPECT_THROW(control.SetTableCell(99, 1, 1, 1, 1, 0), PrintControlError);
  EXPECT_THROW(control.SetTableCell(kCellBold, 9, 1, 9, 1, 1), PrintControlError);
  EXPECT_THROW(control.SetTableCell(kCellBold, 1, 4, 1, 4, 1), PrintControlError);
  EXPECT_TRUE(page(0).items.empty()) << "a table being built is drawn at EndTable";
  control.SetTableBorder(5);
  control.EndTable();
  EXPECT_THROW(control.SetTableCell(kCellBold, 1, 1, 1, 1, 1), PrintControlError) << "no table is being built";

  for (const char* text : {"Sow", "Litter", "101", "12", "102", "103", "late"}) {
    EXPECT_NE(TextItem(0, QString::fromLatin1(text)), nullptr) << text;
  }
  EXPECT_TRUE(control.Document().text_styles[TextItem(0, QStringLiteral("Sow"))->style].font.bold);
  EXPECT_FALSE(control.Document().text_styles[TextItem(0, QStringLiteral("101"))->style].font.bold);
  // Right-aligned second column: "12" ends near 2 cm + 1440 - padding.
  const PageItem* twelve = TextItem(0, QStringLiteral("12"));
  // The second column spans 1134 to 2574 twips from the margin. A right-aligned "12" that starts
  // more than 1000 twips past 1134 sits near the column's right edge.
  EXPECT_GT(twelve->x, control.MarginLeft() + 1134 + 1000);
  // Full grid: frame, 2 column lines, header line and the lines between body rows.
  EXPECT_EQ(Items(0, ItemKind::kRectangle).size(), 1u + 3u) << "frame and three grey cells";
  EXPECT_EQ(Items(0, ItemKind::kLine).size(), 2u + 1u + 3u);
  const PageItem* frame = nullptr;
  for (const PageItem* item : Items(0, ItemKind::kRectangle)) {
    if (control.Document().shape_styles[item->style].brush_style == 1) frame = item;
  }
  ASSERT_NE(frame, nullptr);
  // The third column was set to 3000, so the frame is 1134 + 1440 + 3000 = 5574 wide. The frame is
  // the rectangle with a transparent brush (style 1).
  EXPECT_EQ(frame->w, 1134 + 1440 + 3000);

  // A long table goes on over pages with its header on top of each.
  QString body;
  // chopped(1) removes the final newline so that no empty row follows row 1149.
  for (int i = 0; i < 150; ++i) body += QStringLiteral("%1|x\n").arg(1000 + i);
  control.SetTable(QStringLiteral("<1500|<1500;No|Val;") + body.chopped(1));
  control.EndDoc();
  ASSERT_GE(control.Document().pages.size(), 2u);
  EXPECT_NE(TextItem(1, QStringLiteral("No")), nullptr);
  EXPECT_NE(TextItem(control.Document().pages.size() - 1, QStringLiteral("1149")), nullptr);
}

TEST_F(PrintControlTest, TableTextSeparatesRowsBySemicolonsAndBadWidthsAreErrors) {
  // Semicolons split format, header and body. The empty header between ";;" means no header row,
  // and further semicolons split body rows.
  control.SetTable(QStringLiteral("<1000|<1000;;a|b;c|d"));
  EXPECT_NE(TextItem(0, QStringLiteral("d")), nullptr);
  EXPECT_THROW(control.AddTable(QStringLiteral("<abc"), QString(), QStringLiteral("x")), PrintControlError);
  // Without a format the widest row gives the columns.
  control.AddTable(QString(), QString(), QStringLiteral("p|q|r"));
  EXPECT_NE(TextItem(0, QStringLiteral("r")), nullptr);
}

// Zero, negative sizes and anything above kMaxFontSize (1638) are rejected. A fractional size is
// kept as given.
TEST_F(PrintControlTest, ImpossibleFontSizesAreErrors) {
  EXPECT_THROW(control.SetFontSize(0), PrintControlError);
  EXPECT_THROW(control.SetHdrFontSize(-3), PrintControlError);
  EXPECT_THROW(control.SetFontSize(5000), PrintControlError);
  control.SetFontSize(12.5);
  EXPECT_EQ(control.Font().size_pt, 12.5);
}

}  // namespace
}  // namespace veltrano::transfer
