#!/usr/bin/env python3
"""The refresh graded on real language files, beside msgmerge.

A corpus folder holds one folder a pair: `en-old.*` and `en-new.*`, two releases of a
project's English language file, `ru-old.*`, its Russian translation of the old one,
and `SOURCE`, which names where they come from and their `format` (`properties`:
`key=value`; `openttd`: `KEY   :text`). The files belong to those projects and stay out
of this repository.

Each pair is graded in two variants. Keyless: the doubled file is "#english" over
"russian" for every string of the old release, and the new original is the new
release's texts alone. Keyed: the same with "KEY = text" lines. The keys give the truth:
a new string's right translation is the old translation of its key (or of the key it
was renamed from: an old key gone from the new release whose text, or whose renamed
part, another pair of keys shows moved). Each new string then counts as
  - kept: the right translation, unmarked;      - marked: the right one under "#| ";
  - silent wrong: another translation, unmarked; - marked wrong: another, under "#| ";
  - lost: it had a translation and got none;     - new: it had none and got none.
A kept translation is right when its words are those of the right one: markup
({...}, %s, <...>, escapes) and a key prefix may have been carried to the new original.

    grade.py --vrnlc build/win64/vrnlc.exe CORPUS      # vrnlc --refresh under Wine
    grade.py --msgmerge CORPUS                         # gettext's msgmerge --previous

Prints one row a pair and variant, and the totals. msgmerge comes from Debian's gettext
(installed for this script when missing); it is no part of the product or its tests.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


# ---- Reading the language files ----------------------------------------------------------

def read_entries(path, fmt):
    """The file's strings in order, as (key, text)."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    entries = []
    for line in lines:
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if fmt == "properties":
            key, sep, text = line.partition("=")
        elif fmt == "openttd":
            key, sep, text = line.partition(":")
        else:
            raise SystemExit("unknown format " + fmt)
        if sep:
            entries.append((key.strip(), text))
    return entries


def read_pair(folder):
    source = {}
    with open(os.path.join(folder, "SOURCE"), encoding="utf-8") as f:
        for line in f:
            word, _, rest = line.strip().partition(" ")
            source[word] = rest.strip()
    fmt = source["format"]
    names = {n.split(".")[0]: os.path.join(folder, n) for n in os.listdir(folder)}
    old = read_entries(names["en-old"], fmt)
    new = read_entries(names["en-new"], fmt)
    ru = dict(read_entries(names["ru-old"], fmt))
    return old, new, ru


# ---- The truth ---------------------------------------------------------------------------

KEY_PARTS = re.compile(r"[^.$_]+|[.$_]")


def renames(old, new):
    """New keys absent from the old release, mapped to the old key each was renamed from.
    A pair of such keys with the same text shows a rename; the key parts it changed then
    rename the other keys that have them."""
    old_text = dict(old)
    new_keys = {k for k, _ in new}
    gone = [k for k, _ in old if k not in new_keys]
    came = [k for k, _ in new if k not in old_text]
    by_text = {}
    for k in gone:
        by_text.setdefault(old_text[k], []).append(k)
    found, parts = {}, {}
    new_text = dict(new)
    for k in came:
        same = by_text.get(new_text[k], [])
        if len(same) != 1:
            continue
        found[k] = same[0]
        a, b = KEY_PARTS.findall(same[0]), KEY_PARTS.findall(k)
        if len(a) == len(b):
            for x, y in zip(a, b):
                if x != y:
                    parts[x] = y
    gone_set = set(gone)
    for k in came:
        if k in found:
            continue
        for g in gone_set:
            renamed = "".join(parts.get(p, p) for p in KEY_PARTS.findall(g))
            if renamed == k:
                found[k] = g
                break
    return found


MARKUP = re.compile(r"\{[^{}]*\}|%(\d+\$)?[-+ #0]*\d*(\.\d+)?[a-zA-Z%]|<[^<>]*>|\\[a-zA-Z\\\"']|[_*]")


def words(text):
    """A translation's words: what stays once markup, placeholders and escapes go."""
    return " ".join(MARKUP.sub(" ", text).split())


def value_of(line, keyed):
    if keyed:
        key, sep, text = line.partition(" = ")
        return text if sep else line
    return line


# ---- The two variants ----------------------------------------------------------------------

def usable(text, keyed):
    # Lines that doubling gives no copy (empty, "#"-led) carry no translation, and a
    # "| "-led one would read as a mark: in the keyless variant such strings are left out.
    return keyed or (text != "" and not text.startswith("#") and not text.startswith("| "))


def variant(old, new, ru, keyed):
    """The old doubled file's pairs, the new original's lines, and each new line's truth."""
    line = (lambda k, t: k + " = " + t) if keyed else (lambda k, t: t)
    old_pairs = []
    for k, t in old:
        if not usable(t, keyed):
            continue
        tr = ru.get(k)
        translated = tr is not None and tr != t and usable(tr, keyed)
        old_pairs.append((line(k, t), line(k, tr) if translated else line(k, t), translated))
    renamed = renames(old, new)
    old_text = dict(old)
    new_lines, truth = [], []
    for k, t in new:
        if not usable(t, keyed):
            continue
        new_lines.append(line(k, t))
        src = k if k in old_text else renamed.get(k)
        tr = ru.get(src) if src else None
        right = tr is not None and usable(old_text[src], keyed) and tr != old_text[src] and usable(tr, keyed)
        truth.append(tr if right else None)
    return old_pairs, new_lines, truth


def grade(old_pairs, new_lines, truth, given, keyed):
    """given[j]: (translation, marked) or None. Counts by the categories above."""
    # An old English line kept as its own "translation" is no translation.
    untranslated = {original for original, _, translated in old_pairs if not translated}
    c = dict.fromkeys(["strings", "translated", "kept", "marked", "silent_wrong", "marked_wrong", "lost", "new"], 0)
    wrong = []
    for j, line in enumerate(new_lines):
        c["strings"] += 1
        right = truth[j]
        if right is not None:
            c["translated"] += 1
        g = given[j]
        if g is not None and ((g[0] == line and not g[1]) or g[0] in untranslated):
            g = None  # doubled afresh, or an untranslated line's English
        if g is None:
            c["lost" if right is not None else "new"] += 1
            if right is not None:
                wrong.append((line, None, right, False))
            continue
        text, marked = g
        ok = right is not None and words(value_of(text, keyed)) == words(right)
        if ok:
            c["marked" if marked else "kept"] += 1
        else:
            c["marked_wrong" if marked else "silent_wrong"] += 1
            wrong.append((line, text, right, marked))
    return c, wrong


# ---- The refresh --------------------------------------------------------------------------

def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))


def doubled(old_pairs):
    out = []
    for original, translation, _ in old_pairs:
        out += ["#" + original, translation]
    return out


def read_refreshed(path, count):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    given, i = [], 0
    while i < len(lines):
        marked = lines[i].startswith("#| ")
        if marked:
            i += 1
        if not lines[i].startswith("#") or i + 1 >= len(lines):
            raise SystemExit(f"{path}: line {i + 1} is no pair")
        given.append((lines[i + 1], marked))
        i += 2
    if len(given) != count:
        raise SystemExit(f"{path}: {len(given)} pairs for {count} lines")
    return given


def run_vrnlc(vrnlc, jobs, work):
    tr, new = os.path.join(work, "tr"), os.path.join(work, "new")
    os.makedirs(tr)
    os.makedirs(new)
    for name, old_pairs, new_lines, _ in jobs:
        write_lines(os.path.join(tr, name + ".txt"), doubled(old_pairs))
        write_lines(os.path.join(new, name + ".txt"), new_lines)
    prefix = os.environ.get("VRNL_GRADE_PREFIX", os.path.join(ROOT, "build", "win64", "grade-prefix"))
    win = lambda p: "Z:" + p.replace("/", "\\")
    run = subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), prefix, vrnlc, "--refresh", win(new), "--no-keep",
                          "-q", win(tr)], capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit("vrnlc failed (%d): %s" % (run.returncode, run.stderr))
    return {name: read_refreshed(os.path.join(tr, name + ".txt"), len(new_lines)) for name, _, new_lines, _ in jobs}


# ---- msgmerge -----------------------------------------------------------------------------

def po_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t") + '"'


def po_unescape(s):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), s)


def read_po(path):
    entries, msg, key, fuzzy = {}, {}, None, False
    def flush():
        nonlocal msg, fuzzy
        if "msgid" in msg and not msg.get("obsolete"):
            entries[msg["msgid"]] = (msg.get("msgstr", ""), fuzzy)
        msg, fuzzy = {}, False
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line:
                flush()
                key = None
            elif line.startswith("#~"):
                msg["obsolete"] = True
            elif line.startswith("#,"):
                fuzzy = "fuzzy" in line
            elif line.startswith("#"):
                continue
            elif line.startswith('"'):
                msg[key] += po_unescape(line[1:-1])
            else:
                key, _, rest = line.partition(" ")
                msg[key] = po_unescape(rest[1:-1])
    flush()
    return entries


def run_msgmerge(jobs, work):
    if not shutil.which("msgmerge"):
        subprocess.run(["apt-get", "install", "-y", "-qq", "gettext"], check=True, stdout=subprocess.DEVNULL)
    header = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    out = {}
    for name, old_pairs, new_lines, _ in jobs:
        po, pot, seen = [header], [header], set()
        for original, translation, translated in old_pairs:
            if original in seen:  # a catalogue holds each text once: the first stands
                continue
            seen.add(original)
            po.append("msgid %s\nmsgstr %s\n\n" % (po_string(original), po_string(translation if translated else "")))
        seen = set()
        for line in new_lines:
            if line not in seen:
                seen.add(line)
                pot.append("msgid %s\nmsgstr \"\"\n\n" % po_string(line))
        paths = [os.path.join(work, name + ext) for ext in (".po", ".pot", ".out.po")]
        for path, text in zip(paths, (po, pot)):
            with open(path, "w", encoding="utf-8") as f:
                f.write("".join(text))
        subprocess.run(["msgmerge", "-q", "--previous", "-o", paths[2], paths[0], paths[1]], check=True)
        merged = read_po(paths[2])
        given = []
        for line in new_lines:
            text, fuzzy = merged.get(line, ("", False))
            given.append((text, fuzzy) if text else None)
        out[name] = given
    return out


# ---- The table ----------------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("corpus")
    p.add_argument("--vrnlc", help="the vrnlc.exe to grade (under Wine)")
    p.add_argument("--msgmerge", action="store_true", help="grade gettext's msgmerge instead")
    p.add_argument("--show", action="store_true", help="print each wrong translation")
    a = p.parse_args()
    if bool(a.vrnlc) == a.msgmerge:
        p.error("give --vrnlc EXE or --msgmerge")
    jobs = []
    for pair in sorted(os.listdir(a.corpus)):
        folder = os.path.join(a.corpus, pair)
        if not os.path.isfile(os.path.join(folder, "SOURCE")):
            continue
        old, new, ru = read_pair(folder)
        for keyed in (False, True):
            name = pair + ("-keyed" if keyed else "-keyless")
            jobs.append((name, *variant(old, new, ru, keyed)))
    with tempfile.TemporaryDirectory() as work:
        results = run_msgmerge(jobs, work) if a.msgmerge else run_vrnlc(os.path.abspath(a.vrnlc), jobs, work)
    total = None
    print("| pair, variant | strings | translated | kept | marked | silent wrong | marked wrong | lost | lost % |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, old_pairs, new_lines, truth in jobs:
        c, wrong = grade(old_pairs, new_lines, truth, results[name], name.endswith("-keyed"))
        total = c if total is None else {k: total[k] + c[k] for k in c}
        print("| %s | %d | %d | %d | %d | %d | %d | %d | %.2f |" % (
            name, c["strings"], c["translated"], c["kept"], c["marked"], c["silent_wrong"], c["marked_wrong"],
            c["lost"], 100.0 * c["lost"] / max(1, c["translated"])))
        if a.show:
            for line, text, right, marked in wrong:
                what = "lost" if text is None else "marked wrong" if marked else "SILENT WRONG"
                print("    %s: %r\n      got %r\n      right %r" % (what, line, text, right))
    c = total
    print("| all | %d | %d | %d | %d | %d | %d | %d | %.2f |" % (
        c["strings"], c["translated"], c["kept"], c["marked"], c["silent_wrong"], c["marked_wrong"], c["lost"],
        100.0 * c["lost"] / max(1, c["translated"])))


if __name__ == "__main__":
    sys.exit(main())
