#!/usr/bin/env python3
"""Reads the key lists of the catalogs out of the product documents.

Usage: doc_keys.py DOCDIR  -> prints a report; used by harvest.py as a module.
"""
import re, sys, pathlib

def piece(docdir, n):
    """The lines of the n-th numbered document (NAME-NN.md) of DOCDIR."""
    for path in pathlib.Path(docdir).glob("*-[0-9][0-9].md"):
        if int(path.stem[-2:]) == n:
            return path.read_text(encoding="utf-8").split("\n")
    raise SystemExit(f"document {n} not found in {docdir}")

def zh_cn_keys(docdir):
    lines = piece(docdir, 1)
    for i, l in enumerate(lines):
        if l.startswith("The keys, 2545, in catalog order"):
            body = lines[i + 2]
            return [k.strip() for k in body.split(",")]
    raise SystemExit("key list not found")

def accessor_keys(docdir):
    lines = piece(docdir, 1)
    for i, l in enumerate(lines):
        if l.startswith("The 460 accessors, in ascending order"):
            return re.findall(r"`([A-Za-z0-9_]+)`", lines[i + 2])
    raise SystemExit("accessor list not found")

def en_key_lists(docdir):
    lines = piece(docdir, 11)
    read, unread, mode = [], [], None
    for l in lines:
        if "The first list holds the 780 rows" in l:
            mode = read; continue
        if "The second list holds the 1765 rows" in l:
            mode = unread; continue
        if mode is not None:
            if l.startswith("**"):
                if mode is unread: break
                mode = None; continue
            mode.extend(re.findall(r"`([A-Za-z0-9_]+)`", l))
    return read, unread

if __name__ == "__main__":
    d = sys.argv[1]
    zh = zh_cn_keys(d); acc = accessor_keys(d); r, u = en_key_lists(d)
    print(len(zh), len(set(zh)), len(acc), len(r), len(u), len(set(r) | set(u)))
    print("zh-en", sorted(set(zh) - set(r) - set(u)))
    print("en-zh", sorted((set(r) | set(u)) - set(zh)))
    print("acc not in zh", sorted(set(acc) - set(zh)))
    print("acc not in read", sorted(set(acc) - set(r)))
