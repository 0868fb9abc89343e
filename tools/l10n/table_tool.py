#!/usr/bin/env python3
"""Maintenance of the message table app/l10n/messages.tsv (format: see gen_catalogs.py).

  table_tool.py init DOCDIR         make the table from the key lists and quoted texts of the
                                    product documents (only for a table that does not exist)
  table_tool.py merge FILE [--force] fill cells from FILE (key <TAB> locale <TAB> text);
                                    --force also replaces texts already there, but never a
                                    text that tests/l10n/quoted_texts.tsv fixes
  table_tool.py sync                put every text of tests/l10n/quoted_texts.tsv (as mended by
                                    tests/l10n/corrections.tsv) into the table
  table_tool.py fill-zh-tw          propose traditional-Chinese texts for empty zh_TW cells
                                    from their simplified-Chinese text (needs opencc)
  table_tool.py missing LOCALE      list the keys without a text in LOCALE
  table_tool.py stats               count texts per locale and complete keys
"""
import os, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLE = os.path.join(ROOT, "app/l10n/messages.tsv")
QUOTED = os.path.join(ROOT, "tests/l10n/quoted_texts.tsv")
CORRECTIONS = os.path.join(ROOT, "tests/l10n/corrections.tsv")
LOCALES = ["zh_CN", "en", "zh_TW"]
HEADER = ("# One row per message key: key, kind (S: read through an accessor of S; -: by key only),\n"
          "# then the texts in zh_CN, en and zh_TW. Escapes: \\n line break, \\t tab, \\\\ backslash,\n"
          "# \\s a blank, \\uXXXX a character by its code. An empty cell: no text in that locale.\n"
          "key\tkind\tzh_CN\ten\tzh_TW\n")


def read_tsv(path, skip_comments=True):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or (skip_comments and line.startswith("#")):
                continue
            rows.append(line.split("\t"))
    return rows[1:]


def load():
    table = {}
    for cells in read_tsv(TABLE):
        table[cells[0]] = {"kind": cells[1], **dict(zip(LOCALES, cells[2:]))}
    return table


def save(table):
    with open(TABLE, "w", encoding="utf-8") as f:
        f.write(HEADER)
        for key in sorted(table):
            r = table[key]
            f.write("\t".join([key, r["kind"]] + [r[l] for l in LOCALES]) + "\n")


def quoted_texts():
    fixed = {(k, l): t for k, l, t in read_tsv(QUOTED)}
    for k, l, _, used in read_tsv(CORRECTIONS):
        fixed[(k, l)] = used
    return fixed


def cell(text):
    # Documents write a line break as \n already; a cell of blanks only is made visible.
    return text if text.strip() else text.replace(" ", "\\s")


def main():
    cmd = sys.argv[1]
    if cmd == "init":
        sys.path.insert(0, os.path.dirname(__file__))
        import doc_keys, harvest
        if os.path.exists(TABLE):
            sys.exit("table exists")
        keys = [harvest.RENAMED.get(k, k) for k in doc_keys.zh_cn_keys(sys.argv[2])]
        accessors = set(doc_keys.accessor_keys(sys.argv[2]))
        table = {k: {"kind": "S" if k in accessors else "-", **{l: "" for l in LOCALES}}
                 for k in keys}
        for (k, l), t in quoted_texts().items():
            table[k][l] = cell(t)
        save(table)
    elif cmd == "merge":
        table, fixed, force = load(), quoted_texts(), "--force" in sys.argv
        n = 0
        for cells in read_tsv(sys.argv[2]):
            if len(cells) != 3:
                sys.exit(f"bad line: {cells}")
            k, l, t = cells
            if k not in table or l not in LOCALES:
                print(f"skipped, unknown key or locale: {k} {l}", file=sys.stderr)
                continue
            if (k, l) in fixed:
                continue
            if table[k][l] == "" or force:
                table[k][l] = cell(t); n += 1
        save(table)
        print(f"merged {n} texts")
    elif cmd == "sync":
        table = load()
        n = 0
        for (k, l), t in quoted_texts().items():
            if table[k][l] != cell(t):
                table[k][l] = cell(t); n += 1
        save(table)
        print(f"set {n} quoted texts")
    elif cmd == "fill-zh-tw":
        table = load()
        todo = [k for k in sorted(table) if table[k]["zh_TW"] == "" and table[k]["zh_CN"] != ""]
        src = "\n".join(table[k]["zh_CN"] for k in todo) + "\n"
        out = subprocess.run(["opencc", "-c", "s2tw.json"], input=src, capture_output=True,
                             text=True, check=True).stdout.split("\n")
        for k, t in zip(todo, out):
            table[k]["zh_TW"] = t
        save(table)
        print(f"filled {len(todo)} zh_TW texts")
    elif cmd == "missing":
        table = load()
        for k in sorted(table):
            if table[k][sys.argv[2]] == "":
                print(k)
    elif cmd == "stats":
        table = load()
        for l in LOCALES:
            print(l, sum(1 for r in table.values() if r[l] != ""))
        print("complete", sum(1 for r in table.values() if all(r[l] != "" for l in LOCALES)),
              "of", len(table))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
