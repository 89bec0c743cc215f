#!/usr/bin/python3
"""Turns the handheld's text tables into the program's fixed-width 8-bit tables.

Reads, from the source folder:
  languages.tsv    the 16 language columns: code, code page, ascii-only flag
  tables.tsv       the eight tables: number, file, width W, row count
  table<N>.tsv     one line per row, one column per language (UTF-8)
and writes one C++ source file with the byte arrays, each text converted to
the code page of its column. The format is described in README.md.

Every problem is reported on stderr as "file:line: message"; nothing is
written when there is one, so a text that does not fit or cannot be encoded
stops the build.

Usage:
  generate_text_tables.py --source-dir DIR --output FILE.cpp
  generate_text_tables.py --help

Exit codes:
  0  the output file is written (or already up to date)
  1  a table, the language list or the table list is wrong (see stderr)
  2  bad command line, or a file cannot be read or written
"""

import argparse
import os
import re
import sys
import tempfile

COLUMN_COUNT = 17  # 16 languages and the empty column
LANGUAGE_COUNT = 16

# The conversions our code passes table texts to printf with, plus the ones
# that must never slip into a translation of a format text (%n, %p).
# Floating conversions are left out on purpose: headers such as "%Afd" or
# "%Fase" are plain words, not formats.
SPECIFIER = re.compile(r"%(?:%|[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|z|j|t)?[diouxXcspn])")


class Problems:
    """Collects problems so that one run reports all of them."""

    def __init__(self):
        self.messages = []

    def add(self, path, line, message):
        self.messages.append(f"{path}:{line}: {message}")

    def __bool__(self):
        return bool(self.messages)


def specifiers(text):
    return [m.group(0) for m in SPECIFIER.finditer(text)]


def stray_percent(text):
    """True when a '%' is not part of a recognised specifier."""
    return text.count("%") != sum(m.group(0).count("%") for m in SPECIFIER.finditer(text))


def read_lines(path):
    """The file's lines without line ends, skipping nothing. Raises OSError."""
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise OSError(f"{path}: not UTF-8 (byte {e.start})") from e
    if text.startswith("\ufeff"):
        text = text[1:]
    return text.replace("\r\n", "\n").split("\n")


def data_lines(path):
    """(line number, fields) of every line that is not blank or a comment."""
    for number, line in enumerate(read_lines(path), start=1):
        if not line.strip() or line.startswith("#"):
            continue
        yield number, line.split("\t")


def parse_field(raw):
    """The text of a field: a quoted field is taken verbatim between its
    quotes. Returns (text, error)."""
    if len(raw) >= 2 and raw.startswith('"') and raw.endswith('"'):
        return raw[1:-1], None
    if raw == "":
        return None, 'empty text (write "" for a text that is meant to be empty)'
    if raw != raw.strip(" "):
        return None, f'"{raw}" begins or ends with a blank; write it in double quotes to keep the blank'
    return raw, None


def list_entries(path, names, problems):
    """(line number, fields) of a list file whose header line holds `names`;
    lines with another number of fields are reported and skipped."""
    for number, fields in data_lines(path):
        if fields == names:
            continue
        if len(fields) != len(names):
            problems.add(path, number, f"expected {len(names)} fields ({', '.join(names)}), found {len(fields)}")
            continue
        yield number, fields


def read_languages(source_dir, problems):
    path = os.path.join(source_dir, "languages.tsv")
    languages = []
    for number, (column, code, codepage, ascii_only) in list_entries(
            path, ["column", "code", "codepage", "ascii"], problems):
        if column != str(len(languages)):
            problems.add(path, number, f"column {column} out of order; expected {len(languages)}")
        if not re.fullmatch(r"[A-Z]{2}", code):
            problems.add(path, number, f'language code "{code}" is not two capital letters')
        if codepage not in ("1250", "1251", "1252", "1253"):
            problems.add(path, number, f"code page {codepage} is not one of 1250, 1251, 1252, 1253")
        if ascii_only not in ("yes", "no"):
            problems.add(path, number, f'ascii must be "yes" or "no", not "{ascii_only}"')
        languages.append({"code": code, "codepage": codepage, "ascii": ascii_only == "yes"})
    if len(languages) != LANGUAGE_COUNT:
        problems.add(path, 0, f"expected {LANGUAGE_COUNT} languages, found {len(languages)}")
    if not any(lang["code"] == "GB" for lang in languages):
        problems.add(path, 0, "the GB column is missing; it is the reference for the format specifiers")
    return languages


def read_table_list(source_dir, problems):
    path = os.path.join(source_dir, "tables.tsv")
    tables = []
    for number, (table, file_name, width, rows, _) in list_entries(
            path, ["table", "file", "width", "rows", "holds"], problems):
        if table != str(len(tables) + 1):
            problems.add(path, number, f"table {table} out of order; expected {len(tables) + 1}")
        if not (width.isdigit() and int(width) >= 2 and rows.isdigit() and int(rows) >= 1):
            problems.add(path, number, f"width {width} and rows {rows} must be whole numbers (width at least 2)")
            continue
        if "/" in file_name or "\\" in file_name:
            problems.add(path, number, f'file "{file_name}" must lie in the same folder')
            continue
        tables.append({"number": int(table), "file": file_name, "width": int(width), "rows": int(rows)})
    return tables


def encode(text, language):
    """The text's bytes in the column's code page, or raises ValueError."""
    if language["ascii"]:
        try:
            return text.encode("ascii")
        except UnicodeEncodeError as e:
            raise ValueError(f'"{text[e.start]}" is not plain ASCII; this column holds ASCII only') from e
    try:
        return text.encode("cp" + language["codepage"])
    except UnicodeEncodeError as e:
        raise ValueError(f'"{text[e.start]}" cannot be written in code page {language["codepage"]}') from e


def read_table(source_dir, table, languages, problems):
    """The table's rows as lists of 16 byte strings."""
    path = os.path.join(source_dir, table["file"])
    width = table["width"]
    codes = [lang["code"] for lang in languages]
    gb = codes.index("GB") if "GB" in codes else 1
    rows = []
    header_seen = False
    for number, fields in data_lines(path):
        if not header_seen:
            expected = ["row"] + codes
            if fields != expected:
                problems.add(path, number, "the first line must name the columns: " + " ".join(expected))
                return rows
            header_seen = True
            continue
        if len(fields) != LANGUAGE_COUNT + 1:
            problems.add(path, number, f"expected {LANGUAGE_COUNT + 1} tab-separated fields (row and 16 texts), found {len(fields)}")
            rows.append(None)
            continue
        if fields[0] != str(len(rows)):
            problems.add(path, number, f"row {fields[0]} out of order; expected row {len(rows)}")
        texts = []
        for lang, raw in zip(languages, fields[1:]):
            text, error = parse_field(raw)
            if error:
                problems.add(path, number, f"{lang['code']}: {error}")
                texts.append(None)
                continue
            texts.append(text)
        gb_text = texts[gb]
        encoded = []
        for lang, text in zip(languages, texts):
            if text is None:
                encoded.append(b"")
                continue
            where = f"{lang['code']} \"{text}\""
            if any(ord(ch) < 0x20 or ch == "\x7f" for ch in text):
                problems.add(path, number, f"{where}: control characters are not allowed")
            try:
                data = encode(text, lang)
            except ValueError as e:
                problems.add(path, number, f"{where}: {e}")
                encoded.append(b"")
                continue
            if len(data) > width - 1:
                problems.add(path, number, f"{where} is {len(data)} bytes; at most {width - 1} fit "
                             f"(width {width} includes the terminator)")
            if gb_text is not None:
                if specifiers(text) != specifiers(gb_text):
                    problems.add(path, number, f"{where}: format specifiers {specifiers(text)} differ from "
                                 f"GB {specifiers(gb_text)}; keep the same ones in the same order")
                elif specifiers(gb_text) and stray_percent(text):
                    problems.add(path, number, f"{where}: a lone % in a format text must be written %%")
            encoded.append(data)
        rows.append(encoded)
    if not header_seen:
        problems.add(path, 0, "no header line")
    elif len(rows) != table["rows"]:
        problems.add(path, 0, f"table {table['number']} must have {table['rows']} rows, found {len(rows)}")
    return rows


def c_literal(data):
    """A C++ string literal of the bytes; octal escapes never swallow the
    characters that follow (at most three digits)."""
    out = ['"']
    for byte in data:
        ch = chr(byte)
        if ch in '"\\?':
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\{byte:03o}")
    out.append('"')
    return "".join(out)


def render(languages, tables, contents):
    lines = [
        "// Generated by generate_text_tables.py from the .tsv files beside it.",
        "// Do not edit: change the tables and rebuild.",
        '#include "handheld/resources/texts/text_table_data.h"',
        "",
        "namespace veltrano::trugo {",
        "",
        "const char LanguageCodeTable[kLanguageCount][4] = {",
    ]
    lines += [f"    {{'{lang['code'][0]}', '{lang['code'][1]}', 0, 0}}," for lang in languages]
    lines += ["};", "", "namespace texts_internal {", "",
              "const veltrano::codepage::CodePage kLanguageCodePages[kLanguageCount] = {"]
    lines += [f"    veltrano::codepage::CodePage::kCp{lang['codepage']},  // {lang['code']}" for lang in languages]
    lines += ["};", ""]
    for table, rows in zip(tables, contents):
        lines.append(f"static const char kTable{table['number']}[{table['rows']}][kTextColumns][{table['width']}] = {{")
        for number, row in enumerate(rows):
            cells = ", ".join(c_literal(text) for text in row)
            lines.append(f"    {{{cells}, \"\"}},  // row {number}")
        lines += ["};", ""]
    lines.append("const TextTable kTextTables[] = {")
    for table in tables:
        n = table["number"]
        lines.append(f"    {{{n}, {table['rows']}, {table['width']}, &kTable{n}[0][0][0]}},")
    lines += ["};", "", "const int kTextTableCount = static_cast<int>(sizeof(kTextTables) / sizeof(kTextTables[0]));",
              "", "}  // namespace texts_internal", "}  // namespace veltrano::trugo", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".text_tables.")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv):
    parser = argparse.ArgumentParser(
        description="Turns the handheld's text tables (UTF-8 .tsv) into C++ byte arrays.",
        epilog="Exit codes: 0 written, 1 a table is wrong (problems on stderr), "
               "2 bad command line or unreadable/unwritable file.")
    parser.add_argument("--source-dir", required=True, help="folder with languages.tsv, tables.tsv and the tables")
    parser.add_argument("--output", required=True, help="the C++ file to write")
    args = parser.parse_args(argv)

    problems = Problems()
    try:
        languages = read_languages(args.source_dir, problems)
        tables = read_table_list(args.source_dir, problems)
        contents = [read_table(args.source_dir, table, languages, problems) for table in tables]
    except OSError as e:
        print(f"generate_text_tables: {e}", file=sys.stderr)
        return 2
    if problems:
        for message in problems.messages:
            print(message, file=sys.stderr)
        print(f"generate_text_tables: {len(problems.messages)} problem(s) in the text tables; "
              "nothing written", file=sys.stderr)
        return 1
    try:
        write_if_changed(args.output, render(languages, tables, contents))
    except OSError as e:
        print(f"generate_text_tables: cannot write {args.output}: {e}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
