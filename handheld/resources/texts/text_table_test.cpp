/*
 * Tests the compiled text tables from several sides: their shapes, the terminator and zero fill of
 * each slot, that every language keeps the English printf conversions in order, that each column's
 * bytes round-trip through its code page, fixed sample texts, lookups through LanguageIndex with
 * their empty answers, and a cell-by-cell comparison with the .tsv files. ScopedLanguage switches
 * LanguageIndex for one scope and restores it.
 */
#include "handheld/resources/texts/text_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/resources/texts/language.h"
#include "platform/codepage/codepage.h"

namespace veltrano::trugo {
namespace {

using veltrano::codepage::FromUtf8;
using veltrano::codepage::ToUtf8;

// Column numbers in LanguageCodeTable order.
constexpr int kGb = 1;
constexpr int kDk = 0;

// Sets LanguageIndex for one test and puts the old value back.
class ScopedLanguage {
 public:
  // The current index is saved before it is overwritten, so nested scopes restore in reverse
  // order.
  explicit ScopedLanguage(int column) : saved_(LanguageIndex) { LanguageIndex = column; }
  ~ScopedLanguage() { LanguageIndex = saved_; }
  // No copies, so two destructors cannot both restore one saved value.
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  int saved_;
};

// The printf conversions a format text may carry: %%, or flags, width,
// precision, length and one of d i o u x X c s p n. Other '%' signs (as in
// the header "%Afd") are plain characters.
std::vector<std::string> PrintfSpecifiers(std::string_view text, int* stray = nullptr) {
  std::vector<std::string> found;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    // j starts past the '%'; a second '%' right after it makes the literal pair, which is still
    // listed so a translation must keep it.
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      found.emplace_back("%%");
      i = j + 1;
      continue;
    }
    while (j < text.size() && std::strchr("-+ #0", text[j]) != nullptr) ++j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // A '.' counts as precision only when a digit follows, so "%." ends at the '.' and is stray.
    if (j + 1 < text.size() && text[j] == '.' && text[j + 1] >= '0' && text[j + 1] <= '9') {
      ++j;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    }
    // Two-letter lengths are tried before their one-letter prefixes, so hh and ll are not read as
    // h or l followed by a bad conversion.
    for (std::string_view length : {"hh", "ll", "h", "l", "z", "j", "t"}) {
      if (text.substr(j, length.size()) == length) {
        j += length.size();
        break;
      }
    }
    // Example: in "10% dage" the space is a flag and 'd' a conversion, so "% d" is found; in
    // "%Afd" no conversion follows and the '%' is stray.
    if (j < text.size() && std::strchr("diouxXcspn", text[j]) != nullptr) {
      found.emplace_back(text.substr(i, j + 1 - i));
      i = j + 1;
    } else {
      if (stray != nullptr) ++*stray;
      // Only the '%' is skipped, so the characters after a stray sign are scanned again as plain
      // text.
      ++i;
    }
  }
  return found;
}

// The expected number, width and row count of each table.
struct TableShape {
  int number;
  int width;
  int rows;
};

constexpr TableShape kShapes[] = {
    {1, 20, 43}, {2, 14, 45}, {3, 50, 50}, {4, 13, 12}, {5, 20, 10}, {6, 14, 170}, {7, 7, 21}, {8, 18, 10},
};

// Each case takes one path of the scanner; the last has three stray signs: "%A", the '%' after
// "Syg" whose space flag is followed by another '%', and "%F".
TEST(PrintfSpecifiersTest, FindsConversionsAndLeavesHeaderPercentSignsAlone) {
  using List = std::vector<std::string>;
  EXPECT_EQ(PrintfSpecifiers("Valgt: %d/%d, Total: %d"), (List{"%d", "%d", "%d"}));
  EXPECT_EQ(PrintfSpecifiers("DyrId %ld findes ikke"), (List{"%ld"}));
  EXPECT_EQ(PrintfSpecifiers("%-5ld %s %%"), (List{"%-5ld", "%s", "%%"}));
  EXPECT_EQ(PrintfSpecifiers("10% dage"), (List{"% d"}));
  int stray = 0;
  EXPECT_TRUE(PrintfSpecifiers("%Afd Syg% %Fase", &stray).empty());
  EXPECT_EQ(stray, 3);
}

TEST(TextTableTest, EightTablesWithTheirWidthsAndRows) {
  // The table count must match kShapes, so a table without a shape here fails.
  ASSERT_EQ(TextTables().size(), std::size(kShapes));
  for (const TableShape& shape : kShapes) {
    const TextTable* table = FindTextTable(shape.number);
    ASSERT_NE(table, nullptr) << shape.number;
    EXPECT_EQ(table->number, shape.number);
    EXPECT_EQ(table->width, shape.width) << shape.number;
    EXPECT_EQ(table->rows, shape.rows) << shape.number;
  }
  EXPECT_EQ(FindTextTable(0), nullptr);
  EXPECT_EQ(FindTextTable(9), nullptr);
}

// Every text ends with its terminator inside its W bytes, the rest of the
// slot is zero, every language has a text and column 16 is empty.
TEST(TextTableTest, EveryTextFitsItsWidthWithTerminatorAndTheLastColumnIsEmpty) {
  for (const TextTable& table : TextTables()) {
    for (int row = 0; row < table.rows; ++row) {
      for (int column = 0; column < kTextColumns; ++column) {
        SCOPED_TRACE(testing::Message() << "table " << table.number << " row " << row << " column " << column);
        // The slot offset is computed here apart from Text, so the two formulas check each other.
        const char* slot = table.data + (static_cast<size_t>(row) * kTextColumns + column) * table.width;
        const char* nul = static_cast<const char*>(std::memchr(slot, '\0', table.width));
        ASSERT_NE(nul, nullptr);
        // From the terminator to the slot's end every byte must be zero, so no leftover bytes hide
        // behind a text.
        for (const char* p = nul; p < slot + table.width; ++p) EXPECT_EQ(*p, '\0');
        std::string_view text = table.Text(row, column);
        EXPECT_EQ(text.data(), slot);
        EXPECT_EQ(text.size(), static_cast<size_t>(nul - slot));
        EXPECT_LE(text.size(), static_cast<size_t>(table.width - 1));
        if (column == kEmptyColumn) {
          EXPECT_TRUE(text.empty());
        } else {
          EXPECT_FALSE(text.empty());
        }
      }
    }
  }
}

TEST(TextTableTest, EveryColumnKeepsTheEnglishPrintfSpecifiersInOrder) {
  for (const TextTable& table : TextTables()) {
    for (int row = 0; row < table.rows; ++row) {
      // Column 1 is the reference that every language, itself included, must match in order.
      const std::vector<std::string> english = PrintfSpecifiers(table.Text(row, kGb));
      for (int column = 0; column < kLanguageCount; ++column) {
        SCOPED_TRACE(testing::Message() << "table " << table.number << " row " << row << " "
                                        << LanguageCode(column));
        int stray = 0;
        EXPECT_EQ(PrintfSpecifiers(table.Text(row, column), &stray), english);
        // Stray signs are allowed only in rows with no conversions, where a '%' is plain text.
        if (!english.empty()) {
          EXPECT_EQ(stray, 0) << "a lone % in a format text";
        }
      }
    }
  }
  // The format rows themselves, so an empty English column cannot pass.
  using List = std::vector<std::string>;
  const TextTable* messages = FindTextTable(3);
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(PrintfSpecifiers(messages->Text(17, kGb)), (List{"%s", "%s"}));
  EXPECT_EQ(PrintfSpecifiers(messages->Text(19, kGb)), (List{"%ld"}));
  // Row 24 must carry three %d, the same row checked byte by byte in the vocabulary test.
  EXPECT_EQ(PrintfSpecifiers(messages->Text(24, kGb)), (List{"%d", "%d", "%d"}));
  EXPECT_EQ(PrintfSpecifiers(messages->Text(47, kGb)), (List{"%d", "%d"}));
}

// Each column's bytes are valid in its code page: nothing undefined, the
// conversion is reversible, and the ASCII columns hold ASCII only.
TEST(TextTableTest, EveryColumnIsCleanInItsCodePage) {
  // Columns 1, 9, 10, 11, 12 and 15 (GB, IT, SL, MK, HR, US) must hold ASCII only, as the code
  // page test notes.
  const bool ascii_only[kLanguageCount] = {false, true,  false, false, false, false, false, false,
                                           false, true,  true,  true,  true,  false, false, true};
  for (const TextTable& table : TextTables()) {
    for (int row = 0; row < table.rows; ++row) {
      for (int column = 0; column < kLanguageCount; ++column) {
        SCOPED_TRACE(testing::Message() << "table " << table.number << " row " << row << " "
                                        << LanguageCode(column));
        std::string_view bytes = table.Text(row, column);
        std::string utf8 = ToUtf8(bytes, LanguageCodePage(column));
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
        // Converting back must give the same bytes, so each byte used maps to one character in
        // that code page.
        EXPECT_EQ(FromUtf8(utf8, LanguageCodePage(column)), bytes);
        for (unsigned char byte : bytes) {
          // No byte below 0x20, the ASCII control range, may appear in a text.
          EXPECT_GE(byte, 0x20);
          if (ascii_only[column]) {
            EXPECT_LT(byte, 0x80);
          }
        }
      }
    }
  }
}

// The program's own vocabulary, byte by byte in code page 1252.
TEST(TextTableTest, DanishAndEnglishColumnsHoldTheProgramsVocabulary) {
  struct Case {
    int table;
    int row;
    int column;
    std::string bytes;
  };
  // A literal is split after a hex escape because the escape would otherwise take following hex
  // letters, such as the 'e' of "er", as more digits.
  const Case cases[] = {
      {1, 1, kDk, "S\xF8" "er"},
      {1, 1, kGb, "Sows"},
      {1, 4, kDk, "V\xE6" "lg sprog"},
      {1, 14, kGb, "Vales"},
      {1, 41, kDk, "Brunst, ikke l\xF8" "bet"},
      {1, 42, kDk, "Dr\xE6" "g.Ckeck, negativ"},  // 19 bytes: fills width 20
      {2, 4, kDk, "L\xE5" "st"},
      {2, 42, kGb, " No"},
      {2, 43, kDk, " Ja"},
      {3, 10, kDk, "Datoen skal v\xE6" "re senere end d. "},
      {3, 10, kGb, "Illegal date, must be later than - "},
      {3, 12, kDk, "Data fra Herdwise er til en \xE6" "ldre version"},
      {3, 23, kGb, "Removed not delivered amimals from the order"},
      {3, 24, kGb, "Select: %d/%d, Found: %d"},
      {5, 1, kDk, "Levf.gr/\xC5" "rsso"},
      {6, 119, kDk, "D\xF8" "de sog."},
      {6, 146, kDk, "I g\xE5" "r"},
      {7, 9, kDk, "D\xF8"},
      {8, 1, kDk, "PC udl\xE6" "ser"},
      {8, 1, kGb, "PC exporting"},
  };
  for (const Case& c : cases) {
    const TextTable* table = FindTextTable(c.table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Text(c.row, c.column), c.bytes) << "table " << c.table << " row " << c.row;
  }
}

// Row 0 of table 1 in seven languages; GB and US give the same text.
TEST(TableTextTest, LanguageIndexSelectsTheColumn) {
  struct Case {
    int language;
    std::string utf8;
  };
  const Case cases[] = {
      {0, "Generelt"}, {1, "General"}, {5, "Allgemein"}, {8, "Γενικά"},
      {13, "Общие"},   {14, "Obecné"}, {15, "General"},
  };
  for (const Case& c : cases) {
    ScopedLanguage language(c.language);
    EXPECT_EQ(TableTextUtf8(1, 0), c.utf8) << LanguageCode(c.language);
    // TableText must return the same bytes as a direct cell lookup in the chosen column.
    EXPECT_EQ(TableText(1, 0), FindTextTable(1)->Text(0, c.language));
  }
  // Table 1 row 1 in column 0 gives 8-bit bytes, and TableTextUtf8 converts them with code page
  // 1252.
  ScopedLanguage danish(kDk);
  EXPECT_EQ(TableText(1, 1), "S\xF8" "er");
  EXPECT_EQ(TableTextUtf8(1, 1), "Søer");
}

TEST(TableTextTest, ConvertsEachColumnWithItsOwnCodePage) {
  struct Case {
    int language;
    int table;
    int row;
    std::string utf8;
  };
  // The cases cover all four code pages, plus an ASCII Finnish text and a Danish one through 1252.
  const Case cases[] = {
      {4, 1, 3, "Zakończ"},       // PL, 1250
      {6, 1, 17, "Kocasüldők"},   // HU, 1250
      {8, 1, 3, "Έξοδος"},        // GR, 1253
      {13, 1, 3, "Выход"},        // RU, 1251
      {2, 1, 42, "Tiineystark.: neg."},
      {0, 5, 1, "Levf.gr/Årsso"},
  };
  for (const Case& c : cases) {
    ScopedLanguage language(c.language);
    EXPECT_EQ(TableTextUtf8(c.table, c.row), c.utf8) << LanguageCode(c.language);
  }
}

TEST(TableTextTest, TheEmptyColumnAndUnknownLanguagesGiveEmptyTexts) {
  // Column 16 and values beyond both ends must give empty texts in every row of every table, 8-bit
  // and UTF-8 alike.
  for (int language : {kEmptyColumn, -1, 17, 200}) {
    ScopedLanguage scoped(language);
    for (const TextTable& table : TextTables()) {
      for (int row = 0; row < table.rows; ++row) {
        EXPECT_TRUE(TableText(table.number, row).empty()) << language;
        EXPECT_TRUE(TableTextUtf8(table.number, row).empty()) << language;
      }
    }
  }
}

// A row taken from a peer (the job state of a synchronisation entry is any
// signed byte) or a table number that does not exist gives an empty text and
// never reads past a table.
TEST(TableTextTest, RowsAndTablesOutOfRangeGiveEmptyTexts) {
  ScopedLanguage english(kGb);
  struct Case {
    int table;
    int row;
  };
  // Example: table 8 has 10 rows, so row 10 is one past the end while row 9 below still reads; 127
  // and -128 are the ends of a signed byte.
  const Case cases[] = {{8, 10}, {8, -1}, {8, 127}, {8, -128}, {3, 50}, {6, 170}, {0, 0}, {9, 0}, {-1, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(TableText(c.table, c.row).empty()) << "table " << c.table << " row " << c.row;
    EXPECT_TRUE(TableTextUtf8(c.table, c.row).empty()) << "table " << c.table << " row " << c.row;
  }
  EXPECT_EQ(TableText(8, 9), "Backup");
  const TextTable* table = FindTextTable(7);
  ASSERT_NE(table, nullptr);
  // kTextColumns is 17, one past the last column.
  EXPECT_TRUE(table->Text(0, kTextColumns).empty());
  EXPECT_TRUE(table->Text(0, -1).empty());
}

// The compiled tables say what the translators' files say: every cell, read
// back through its column's code page, equals the UTF-8 text of its file.
TEST(TextTableTest, CompiledTablesMatchTheTranslatorsFiles) {
  // The source tree comes from the environment, since the .tsv files are not compiled into the
  // tables.
  const char* source = std::getenv("VELTRANO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "VELTRANO_SOURCE_DIR is not set";
  for (const TextTable& table : TextTables()) {
    std::string path = std::string(source) + "/handheld/resources/texts/table" + std::to_string(table.number) + ".tsv";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    bool header = true;
    int row = 0;
    while (std::getline(in, line)) {
      // Blank lines and lines starting with '#' are skipped before rows are counted.
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      size_t start = 0;
      // Splits on every tab; a line with no tab gives one field and fails the count check.
      for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
        fields.push_back(line.substr(start, tab - start));
      }
      fields.push_back(line.substr(start));
      ASSERT_EQ(fields.size(), static_cast<size_t>(kLanguageCount + 1)) << path << ": " << line;
      if (header) {
        header = false;
        continue;
      }
      // Field 0 must equal the running row number, so a missing or repeated row is caught.
      ASSERT_EQ(fields[0], std::to_string(row)) << path;
      for (int column = 0; column < kLanguageCount; ++column) {
        std::string expected = fields[column + 1];
        // Only one outer pair of double quotes is removed; anything inside is compared as it
        // stands.
        if (expected.size() >= 2 && expected.front() == '"' && expected.back() == '"') {
          expected = expected.substr(1, expected.size() - 2);
        }
        EXPECT_EQ(ToUtf8(table.Text(row, column), LanguageCodePage(column)), expected)
            << path << " row " << row << " " << LanguageCode(column);
      }
      ++row;
    }
    // The file's data rows must match the table's row count, no more and no fewer.
    EXPECT_EQ(row, table.rows) << path;
  }
}

}  // namespace
}  // namespace veltrano::trugo
