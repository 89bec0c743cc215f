"""Tests of generate_text_tables.py on small tables written for each case."""

import contextlib
import io
import os
import tempfile
import unittest

import generate_text_tables as generator

CODES = ["DK", "GB", "FI", "SV", "PL", "DE", "HU", "SP", "GR", "IT", "SL", "MK", "HR", "RU", "CZ", "US"]
PAGES = ["1252", "1252", "1252", "1252", "1250", "1252", "1250", "1252",
         "1253", "1252", "1250", "1251", "1250", "1251", "1250", "1252"]
ASCII = {"GB", "IT", "SL", "MK", "HR", "US"}


def row(number, **texts):
    """A table line: GB's text in every column unless a language is named."""
    cells = [texts.get(code, texts.get("GB", "Text")) for code in CODES]
    return "\t".join([str(number)] + cells)


class GeneratorTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.source = self.folder.name
        self.output = os.path.join(self.source, "out", "text_tables_data.cpp")
        lines = ["column\tcode\tcodepage\tascii"]
        lines += [f"{i}\t{code}\t{PAGES[i]}\t{'yes' if code in ASCII else 'no'}" for i, code in enumerate(CODES)]
        self.write("languages.tsv", lines)
        # One table of width 10 (9 bytes of text) and two rows.
        self.write("tables.tsv", ["table\tfile\twidth\trows\tholds", "1\ttable1.tsv\t10\t2\ttest texts"])

    def write(self, name, lines):
        with open(os.path.join(self.source, name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def write_table(self, *rows):
        self.write("table1.tsv", ["# a comment", "row\t" + "\t".join(CODES)] + list(rows))

    def run_generator(self):
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            code = generator.main(["--source-dir", self.source, "--output", self.output])
        return code, errors.getvalue()

    def test_writes_each_column_in_its_code_page(self):
        # "Ενημέρωση" is 18 bytes in UTF-8 but 9 in code page 1253: it fits.
        self.write_table(row(0, DK="Søer", GB="Sows", PL="Łąka", GR="Ενημέρωση", RU="Выход", CZ="Říje"),
                         row(1, GB="%d of %s", DK="%d af %s", SV='" %d a %s"'))
        code, errors = self.run_generator()
        self.assertEqual((code, errors), (0, ""))
        with open(self.output, encoding="utf-8") as f:
            text = f.read()
        self.assertIn('"S\\370er"', text)                      # ø in 1252
        self.assertIn('"\\243\\271ka"', text)                  # Ł ą in 1250
        self.assertIn('"\\305\\355\\347\\354\\335\\361\\371\\363\\347"', text)  # Greek in 1253
        self.assertIn('"\\302\\373\\365\\356\\344"', text)      # Cyrillic in 1251
        self.assertIn('" %d a %s"', text)                      # quoted blank kept
        self.assertIn("static const char kTable1[2][kTextColumns][10]", text)
        self.assertIn("{1, 2, 10, &kTable1[0][0][0]}", text)
        self.assertIn("{'U', 'S', 0, 0}", text)

    def test_rejects_wrong_tables_with_file_line_and_language(self):
        cases = [
            ("too long", [row(0, GB="Text"), row(1, FI="Kymmenen m")],
             "table1.tsv:4: FI \"Kymmenen m\" is 10 bytes; at most 9 fit (width 10 includes the terminator)"),
            ("not in code page", [row(0, DK="Łąka"), row(1)],
             "table1.tsv:3: DK \"Łąka\": \"Ł\" cannot be written in code page 1252"),
            ("ascii column", [row(0), row(1, GB="Text", US="Søer")],
             "table1.tsv:4: US \"Søer\": \"ø\" is not plain ASCII; this column holds ASCII only"),
            ("specifier missing", [row(0, GB="%d of %d", SP="%d de"), row(1)],
             "table1.tsv:3: SP \"%d de\": format specifiers ['%d'] differ from GB ['%d', '%d']"),
            ("specifiers swapped", [row(0, GB="%s at %d", HU="%d: %s"), row(1)],
             "HU \"%d: %s\": format specifiers ['%d', '%s'] differ from GB ['%s', '%d']"),
            ("extra %n", [row(0, GB="Text", DE="Te%nxt"), row(1)], "DE \"Te%nxt\": format specifiers ['%n']"),
            ("lone percent in a format", [row(0, GB="%d pigs", SV="%d 5%Fa"), row(1)],
             "table1.tsv:3: SV \"%d 5%Fa\": a lone % in a format text must be written %%"),
            ("unquoted blank", [row(0, GB=" No"), row(1)], "write it in double quotes to keep the blank"),
            ("empty field", [row(0, CZ=""), row(1)], "CZ: empty text"),
            ("missing field", [row(0), "1\tA\tB"], "table1.tsv:4: expected 17 tab-separated fields"),
            ("row out of order", [row(0), row(2)], "table1.tsv:4: row 2 out of order; expected row 1"),
            ("too few rows", [row(0)], "table1.tsv:0: table 1 must have 2 rows, found 1"),
        ]
        for name, rows, message in cases:
            with self.subTest(name):
                if os.path.exists(self.output):
                    os.unlink(self.output)
                self.write_table(*rows)
                code, errors = self.run_generator()
                self.assertEqual(code, 1, errors)
                self.assertIn(message, errors)
                self.assertIn("nothing written", errors)
                self.assertFalse(os.path.exists(self.output))

    def test_rejects_a_header_that_names_other_columns(self):
        self.write("table1.tsv", ["row\t" + "\t".join(reversed(CODES)), row(0), row(1)])
        code, errors = self.run_generator()
        self.assertEqual(code, 1)
        self.assertIn("table1.tsv:1: the first line must name the columns: row DK GB", errors)

    def test_reports_every_problem_in_one_run(self):
        self.write_table(row(0, FI="Far too long"), row(1, DK="Łąka"))
        code, errors = self.run_generator()
        self.assertEqual(code, 1)
        self.assertIn("table1.tsv:3: FI", errors)
        self.assertIn("table1.tsv:4: DK", errors)

    def test_missing_table_file_is_a_read_error(self):
        code, errors = self.run_generator()
        self.assertEqual(code, 2)
        self.assertIn("table1.tsv", errors)

    def test_leaves_an_unchanged_output_untouched(self):
        self.write_table(row(0), row(1))
        self.assertEqual(self.run_generator()[0], 0)
        os.utime(self.output, (1000000000, 1000000000))
        self.assertEqual(self.run_generator()[0], 0)
        self.assertEqual(os.stat(self.output).st_mtime, 1000000000)

    def test_the_shipped_tables_build(self):
        here = os.path.dirname(os.path.abspath(generator.__file__))
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            code = generator.main(["--source-dir", here, "--output", self.output])
        self.assertEqual((code, errors.getvalue()), (0, ""))


if __name__ == "__main__":
    unittest.main()
