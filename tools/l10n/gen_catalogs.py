#!/usr/bin/env python3
"""Turns the message table into the text accessors of S and the three embedded catalogs.

Usage: gen_catalogs.py messages.tsv OUTDIR

The table (app/l10n/messages.tsv) is UTF-8, one row per key, tab-separated:
    key <TAB> kind <TAB> zh_CN <TAB> en <TAB> zh_TW
kind is "S" for a key that has an accessor in S and "-" for one read only by key.
An empty cell means the locale has no text for the key. Inside a cell:
    \\n line break, \\t tab, \\\\ backslash, \\s a space (for a cell that is only blanks
    and would otherwise be hard to see), \\uXXXX any character by its code.
Lines starting with "#" and the header line are ignored.

Writes OUTDIR/app/l10n/s_accessors.inc (declarations inside class S),
OUTDIR/s_accessors.cpp and OUTDIR/catalog_data.cpp. Fails on a malformed table, a duplicate
key, an accessor without English text, or a format text whose conversions differ between
the locales that have it.
"""
import os, re, sys

LOCALES = ["zh_CN", "en", "zh_TW"]
KEY = re.compile(r"^[A-Za-z0-9_]{2,40}$")
# Words that cannot name a member function in C++ or collide with Qt's macros.
RESERVED = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
    "class", "const", "continue", "default", "delete", "do", "double", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "not", "operator", "or",
    "private", "protected", "public", "register", "return", "short", "signed", "sizeof",
    "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "while", "xor", "signals", "slots", "emit", "foreach", "forever", "of", "load",
    "maybeOf",
}
CONVERSION = re.compile(r"%(?:%|[-+ 0#]*\d*(?:\.\d+)?[diufFeEgGxXsc])")


def fail(msg):
    sys.exit(f"gen_catalogs: {msg}")


def unescape(cell, where):
    out, i = [], 0
    while i < len(cell):
        c = cell[i]
        if c != "\\":
            out.append(c); i += 1; continue
        nxt = cell[i + 1:i + 2]
        if nxt == "n": out.append("\n"); i += 2
        elif nxt == "t": out.append("\t"); i += 2
        elif nxt == "\\": out.append("\\"); i += 2
        elif nxt == "s": out.append(" "); i += 2
        elif nxt == "u" and re.fullmatch(r"[0-9A-Fa-f]{4}", cell[i + 2:i + 6]):
            out.append(chr(int(cell[i + 2:i + 6], 16))); i += 6
        else:
            fail(f"{where}: unknown escape \\{nxt}")
    return "".join(out)


def conversions(text):
    return [m for m in CONVERSION.findall(text) if m != "%%"]


def read_table(path):
    rows, seen = [], set()
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line.startswith("key\t"):
                continue
            cells = line.split("\t")
            if len(cells) != 5:
                fail(f"{path}:{n}: expected 5 cells, found {len(cells)}")
            key, kind = cells[0], cells[1]
            if not KEY.match(key):
                fail(f"{path}:{n}: bad key {key!r}")
            if key in seen:
                fail(f"{path}:{n}: duplicate key {key}")
            if kind not in ("S", "-"):
                fail(f"{path}:{n}: kind must be S or -")
            seen.add(key)
            texts = {loc: (unescape(c, f"{path}:{n}") if c != "" else None)
                     for loc, c in zip(LOCALES, cells[2:])}
            if kind == "S" and texts["en"] is None:
                fail(f"{path}:{n}: accessor {key} has no English text")
            present = [t for t in texts.values() if t is not None]
            if present and any(conversions(t) != conversions(present[0]) for t in present):
                fail(f"{path}:{n}: {key} has different conversions in its locales")
            rows.append((key, kind == "S", texts))
    rows.sort(key=lambda r: r[0])
    return rows


def cxx_string(text):
    out = []
    for ch in text:
        if ch == "\\": out.append("\\\\")
        elif ch == '"': out.append('\\"')
        elif ch == "\n": out.append("\\n")
        elif ch == "\t": out.append("\\t")
        elif ord(ch) < 0x20 or ord(ch) == 0x7f or 0x80 <= ord(ch) < 0xa0 or ch in "\u00a0\u2028\u2029":
            out.append(f"\\u{ord(ch):04x}")
        else: out.append(ch)
    return 'u"' + "".join(out) + '"'


def utf16_len(text):
    return len(text.encode("utf-16-le")) // 2


def member(key):
    return key + "_" if key in RESERVED else key


def write_if_changed(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    table, outdir = sys.argv[1], sys.argv[2]
    rows = read_table(table)
    accessors = [(k, t["en"]) for k, acc, t in rows if acc]
    banner = "// Generated from app/l10n/messages.tsv by tools/l10n/gen_catalogs.py; do not edit.\n"

    decl = [banner]
    for k, _ in accessors:
        decl.append(f"QString {member(k)}() const;\n")
    decl.append(f"static constexpr int kAccessorCount = {len(accessors)};\n")
    write_if_changed(os.path.join(outdir, "app/l10n/s_accessors.inc"), "".join(decl))

    cpp = [banner, '#include "app/l10n/s.h"\n#include "app/l10n/message_facility.h"\n\n']
    for k, en in accessors:
        cpp.append(f"QString S::{member(k)}() const {{\n"
                   f"  return MessageFacility::instance().lookupText(\n"
                   f"      QStringLiteral({cxx_string(k)[1:]}), QStringLiteral({cxx_string(en)[1:]}));\n}}\n")
    cpp.append("\nconst std::vector<S::Accessor>& S::accessors() {\n"
               "  static const std::vector<Accessor> table = {\n")
    for k, _ in accessors:
        cpp.append(f"      {{{cxx_string(k)}, &S::{member(k)}}},\n")
    cpp.append("  };\n  return table;\n}\n")
    write_if_changed(os.path.join(outdir, "s_accessors.cpp"), "".join(cpp))

    data = [banner, '#include "app/l10n/catalog_data.h"\n\nnamespace l10n_data {\nnamespace {\n']
    for loc in LOCALES:
        entries = [(k, t[loc]) for k, _, t in rows if t[loc] is not None]
        data.append(f"const CatalogEntry k_{loc}[] = {{\n")
        for k, text in entries:
            data.append(f"    {{{cxx_string(k)}, {utf16_len(k)}, {cxx_string(text)}, {utf16_len(text)}}},\n")
        data.append("};\n")
    data.append("}  // namespace\n\nCatalogTable catalogTable(QStringView locale) {\n")
    for loc in LOCALES:
        data.append(f"  if (locale == u\"{loc}\") return {{k_{loc}, std::size(k_{loc})}};\n")
    data.append("  return {nullptr, 0};\n}\n\n}  // namespace l10n_data\n")
    write_if_changed(os.path.join(outdir, "catalog_data.cpp"), "".join(data))

    counts = {loc: sum(1 for _, _, t in rows if t[loc] is not None) for loc in LOCALES}
    print(f"gen_catalogs: {len(rows)} keys, {len(accessors)} accessors, "
          + ", ".join(f"{loc} {n}" for loc, n in counts.items()))


if __name__ == "__main__":
    main()
