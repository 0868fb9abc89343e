#!/usr/bin/env python3
"""Collects every text that the product documents quote for a message key.

Usage: harvest.py DOCDIR OUT.tsv [HINTS.tsv] [--seen]

Reads the eleven numbered Markdown documents (NAME-01.md to NAME-11.md) of DOCDIR. OUT holds one row per
(key, locale, text); tests/l10n checks messages.tsv against it, so a quoted text cannot drift
(tests/l10n/corrections.tsv lists the few quoted texts that the catalogs mend on purpose).
With --seen a fourth column tells where each text was found. HINTS holds unquoted Chinese
labels written beside keys in tables: a help for writing texts, not binding.
Line breaks stay written as \\n, as in messages.tsv.
"""
import re, sys, collections
import doc_keys

# The key lists of the documents differ in three names; the catalogs use one spelling.
RENAMED = {
    "TThostFtdcContingentConditionType_G": "TThostFtdcContingentConditionType_H",
    "DuraviScreenshot": "TessalyScreenshot",
    "duraviSimujlatedTips": "tessalySimujlatedTips",
}
CJK = re.compile(r"[\u3400-\u9fff\uff00-\uffef\u3000-\u303f]")

# What may stand between a key and its quoted text, and the locale that it implies
# (None: decided by the section and the text itself).
GAPS = {
    " | ": None, " ": None, ": ": None, " (": None, ", ": None, " is ": None,
    " gives ": None, " reads ": None,
    ": message key; English ": "en", " (English ": "en", " (English default ": "en",
    " (default ": "en", ", default ": "en", " (defaults ": "en",
    ", simplified Chinese ": "zh_CN",
}
PAIR = re.compile(r"`(?:S::)?([A-Za-z0-9_]+)`([^`\"]{0,40}?)\"([^\"]*)\"")
RANGE_ROW = re.compile(r"^\|\s*`([A-Za-z_]+?)(\d+)`\s+to\s+`\1(\d+)`[^|]*\|\s*(.*?)\s*\|\s*$")
LIST_ROW = re.compile(r"^\|\s*((?:`[A-Za-z0-9_]+`,\s*)+`[A-Za-z0-9_]+`)\s*\|\s*(.*?)\s*\|\s*$")
FAMILY_LINE = re.compile(r"`([A-Za-z_]+?_?)`(?: and [^:|]*?)?(?::|\s*\|)[^\"|]*?\s((?:[0-9A-Za-z]{1,2} \"[^\"]*\";?\s*)+)")
FAMILY_ITEM = re.compile(r"([0-9A-Za-z]{1,2}) \"([^\"]*)\"")
QUOTE = re.compile(r"\"([^\"]*)\"")
PROSE_RANGE = re.compile(r"`([A-Za-z0-9_]*?[A-Za-z_])(\d+)` to `\1(\d+)`(?:: | \((?:defaults? )?| \| )((?:\"[^\"]*\"(?:, and |, | and )?)+)")
# `key` ("English", "中文") and `key` (English default "X"; simplified Chinese "Y")
EN_ZH = re.compile(r"`([A-Za-z0-9_]+)` \((?:English default |English )?\"([^\"]*)\"(?:,|;) (?:simplified Chinese |Chinese )?\"([^\"]*)\"\)")
# `key`: "中文" / "English"
ZH_SLASH_EN = re.compile(r"`([A-Za-z0-9_]+)`:? \"([^\"]*)\"(?: /|[;,] English| \(English) \"([^\"]*)\"")
# `a`, `b`, `c`: "x", "y", "z"
KEY_LIST = re.compile(r"((?:`[A-Za-z0-9_]+`, )+(?:and )?`[A-Za-z0-9_]+`)(?:: | \| | \()((?:\"[^\"]*\"(?:, and |, | and )?)+)")
# "text" (`key`), "text" (message key `key`), "text" (`S::key`)
REVERSED = re.compile(r"\"([^\"]*)\" \((?:message key |key )?`(?:S::)?([A-Za-z0-9_]+)`\)")
HINT = re.compile(r"`([A-Za-z0-9_]+)` ([\u3400-\u9fff][^|`]*?)\s*\|")

def escape(text):
    # The documents write a line break as \n inside quotes; keep that form.
    return text.replace("\t", "\\t")

def locale_header(cell):
    c = cell.lower()
    if "english" in c:
        return "en"
    if "traditional" in c:
        return "zh_TW"
    if "chinese" in c:
        return "zh_CN"
    if c in ("text", "message", "english text"):
        return "auto"
    return None

def main():
    seen = "--seen" in sys.argv
    argv = [a for a in sys.argv if a != "--seen"]
    docdir, out = argv[1], argv[2]
    keys = set(doc_keys.zh_cn_keys(docdir)) | set(RENAMED.values())
    found = collections.OrderedDict()
    accessors = set(doc_keys.accessor_keys(docdir))
    dropped = []
    hints = collections.OrderedDict()

    def add(key, locale, text, where):
        key = RENAMED.get(key, key)
        if key not in keys or locale == "latin":
            if key in keys:
                dropped.append((key, text, where))
            return
        found.setdefault((key, locale, escape(text)), []).append(where)

    table_header = []
    for n in range(1, 12):
        part = ""
        for i, line in enumerate(doc_keys.piece(docdir, n), 1):
            if line.startswith("# "):
                part = line.split(":", 1)[-1].strip()
            where = f"{n}:{i}"
            section = {"Accessor key table": "en", "English message catalog": "en",
                       "Traditional-Chinese message catalog": "zh_TW"}.get(part)

            def locale_of(text, hinted=None, accessor_key=False):
                if hinted:
                    return hinted
                if section:
                    return section
                if CJK.search(text) or part == "Simplified-Chinese catalog":
                    return "zh_CN"
                # A Latin text quoted for an accessor is its English default.
                return "en" if accessor_key else "latin"

            m = RANGE_ROW.match(line)
            if m:
                stem, a, b, cell = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
                texts = QUOTE.findall(cell)
                width = len(m.group(2))
                ks = [f"{stem}{j:0{width}d}" for j in range(a, b + 1)]
                if len(texts) == len(ks):
                    for k, t in zip(ks, texts):
                        add(k, locale_of(t), t, where)
                continue
            m = LIST_ROW.match(line)
            if m:
                ks = re.findall(r"`([A-Za-z0-9_]+)`", m.group(1))
                texts = QUOTE.findall(m.group(2))
                if len(texts) == len(ks):
                    for k, t in zip(ks, texts):
                        add(k, locale_of(t), t, where)
                continue
            # A table whose header names the locale of its columns.
            if line.startswith("|"):
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                if set(line.strip()) <= set("|- "):
                    pass
                elif "`" not in line:
                    header = [locale_header(c) for c in cells]
                    table_header[:] = header
                elif any(table_header):
                    km = re.fullmatch(r"`([A-Za-z0-9_]+)`", cells[0])
                    if km:
                        for col, cell in enumerate(cells[1:], 1):
                            qm = re.fullmatch(r"\"([^\"]*)\".*", cell)
                            if qm and col < len(table_header) and table_header[col]:
                                loc = table_header[col]
                                t = qm.group(1)
                                add(km.group(1), locale_of(t) if loc == "auto" else loc, t, where)
                        continue
            else:
                table_header[:] = []
            taken = set()
            for m in PROSE_RANGE.finditer(line):
                stem, a, b = m.group(1), int(m.group(2)), int(m.group(3))
                texts = QUOTE.findall(m.group(4))
                ks = [f"{stem}{j}" for j in range(a, b + 1)]
                if len(texts) == len(ks):
                    for k, t in zip(ks, texts):
                        add(k, locale_of(t, "en" if "default" in m.group(0) else None), t, where)
                        taken.add(k)
            for m in ZH_SLASH_EN.finditer(line):
                key, zh, en = m.groups()
                if CJK.search(zh) and not CJK.search(en):
                    add(key, "zh_CN", zh, where); add(key, "en", en, where); taken.add(key)
            for m in KEY_LIST.finditer(line):
                ks = re.findall(r"`([A-Za-z0-9_]+)`", m.group(1))
                texts = QUOTE.findall(m.group(2))
                if len(texts) == len(ks) and all(k in keys for k in ks):
                    for k, t in zip(ks, texts):
                        add(k, locale_of(t, None, k in accessors), t, where)
                        taken.add(k)
            for m in EN_ZH.finditer(line):
                key, en, zh = m.groups()
                if CJK.search(zh) and not CJK.search(en):
                    add(key, "en", en, where); add(key, "zh_CN", zh, where); taken.add(key)
            fam = False
            for m in FAMILY_LINE.finditer(line):
                stem = m.group(1)
                for code, t in FAMILY_ITEM.findall(m.group(2)):
                    if stem + code in keys or RENAMED.get(stem + code) in keys:
                        add(stem + code, locale_of(t), t, where)
                        fam = True
            for m in PAIR.finditer(line):
                key, gap, text = m.groups()
                if gap.endswith("simplified Chinese "):
                    gap_locale = "zh_CN"
                elif gap in GAPS:
                    gap_locale = GAPS[gap]
                else:
                    continue
                if not re.search(r"\w", text):
                    continue
                if (fam and gap == " ") or key in taken:
                    continue
                add(key, locale_of(text, gap_locale, key in accessors), text, where)
            for m in REVERSED.finditer(line):
                text, key = m.groups()
                if key not in taken and re.search(r"\w", text):
                    add(key, locale_of(text, None, key in accessors), text, where)
            for m in HINT.finditer(line):
                hints.setdefault(RENAMED.get(m.group(1), m.group(1)), m.group(2).strip())

    with open(out, "w", encoding="utf-8") as f:
        f.write("key\tlocale\ttext" + ("\tseen" if seen else "") + "\n")
        for (k, loc, t), w in found.items():
            f.write(f"{k}\t{loc}\t{t}" + (f"\t{','.join(w)}" if seen else "") + "\n")
    for k, t, w in dropped:
        print(f"not taken (no locale): {k} {t!r} {w}", file=sys.stderr)
    if len(argv) > 3:
        with open(argv[3], "w", encoding="utf-8") as f:
            for k, t in hints.items():
                if k in keys:
                    f.write(f"{k}\t{t}\n")

if __name__ == "__main__":
    main()
