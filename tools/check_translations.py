#!/usr/bin/env python3
"""Checks that every text the program marks for translation is translated, once.

    tools/check_translations.py <source dir>

The marked texts are those of os::Tr, os::TrPlural and os::TrNoop in src/ (read by xgettext) and
the captions and hints of the window's description (src/app/form/FormTV.form). Each must be
translated in exactly one of the catalogs po/en.po and po/cs.po: the texts written in Czech in
en.po, the ones written in English in cs.po (see po/README.md). A catalog's text that no longer
exists in the program is reported too. Exits 1 with the list of faults, 0 when there are none.
"""
import pathlib
import re
import subprocess
import sys


def po_strings(block, key):
    """The joined C string of `key` ("msgid", "msgstr[0]", ...) in a catalog entry's lines."""
    text, taking = None, False
    for line in block:
        if line.startswith(key + " "):
            text, taking = "", True
            line = line[len(key) + 1:]
        elif not line.startswith('"'):
            taking = False
        if taking:
            text += bytes(line.strip()[1:-1], "utf-8").decode("unicode_escape").encode(
                "latin-1").decode("utf-8")
    return text


def read_catalog(path):
    """msgid -> list of translations (all plural forms), for the entries of a .po file."""
    entries = {}
    for block in path.read_text(encoding="utf-8").split("\n\n"):
        lines = [l for l in block.splitlines() if not l.startswith("#")]
        msgid = po_strings(lines, "msgid")
        if not msgid:
            continue
        forms = [po_strings(lines, "msgstr")] if any(l.startswith("msgstr ") for l in lines) \
            else [po_strings(lines, f"msgstr[{i}]") for i in range(3)
                  if any(l.startswith(f"msgstr[{i}] ") for l in lines)]
        entries[msgid] = forms
    return entries


# Texts of the window's description that every language shows as they are: the program's name,
# and a caption the Czech window has always shown in English.
KEPT_AS_WRITTEN = {"Telvaro 2.0 FREE", "Station Update"}


def form_texts(path):
    """The captions and hints of a window description: 'text'#NNN'text' strings decoded."""
    texts = set()
    for line in path.read_text(encoding="ascii").splitlines():
        match = re.match(r"\s*(Caption|Hint) = ((?:'[^']*'|#\d+)+)\s*$", line)
        if not match:
            continue
        value = ""
        for part in re.findall(r"'[^']*'|#\d+", match.group(2)):
            value += chr(int(part[1:])) if part.startswith("#") else part[1:-1]
        # Numbers, signs and names that are not words of a language stay as they are.
        if re.search(r"[^\W\d_]{2,}", value) and value not in ("date", "time") and \
                value not in KEPT_AS_WRITTEN:
            texts.add(value)
    return texts


def marked_texts(source):
    files = sorted(str(p) for p in (source / "src").rglob("*") if p.suffix in (".cpp", ".h"))
    pot = subprocess.run(
        ["xgettext", "--from-code=UTF-8", "--language=C++", "--keyword=Tr", "--keyword=TrNoop",
         "--keyword=TrPlural:1,2", "--no-location", "-o", "-"] + files,
        check=True, capture_output=True, env={"LC_ALL": "C.UTF-8"}).stdout.decode("utf-8")
    texts = set()
    for block in pot.split("\n\n"):
        lines = [l for l in block.splitlines() if not l.startswith("#")]
        msgid = po_strings(lines, "msgid")
        if msgid:
            texts.add(msgid)
    return texts


def main():
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    texts = marked_texts(source) | form_texts(source / "src/app/form/FormTV.form")
    catalogs = {name: read_catalog(source / "po" / f"{name}.po") for name in ("en", "cs")}
    faults = []
    for text in sorted(texts):
        holders = [name for name, entries in catalogs.items() if text in entries]
        if len(holders) != 1:
            faults.append(f"in {len(holders)} catalogs, not 1: {text!r}")
            continue
        if not all(catalogs[holders[0]][text]) or not catalogs[holders[0]][text]:
            faults.append(f"untranslated in {holders[0]}.po: {text!r}")
    for name, entries in catalogs.items():
        for text in sorted(set(entries) - texts):
            faults.append(f"{name}.po holds a text the program no longer has: {text!r}")
    for fault in faults:
        print(fault)
    print(f"{len(texts)} texts, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
