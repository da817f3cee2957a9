#!/usr/bin/env python3
"""What `vemra fmt` does to a tree of real files, counted as a reviewer would.

Formats a copy of every file (the originals are only read) and counts:
  refused      files fmt refused to format
  tokens       files whose tokens (comments included, white space left out,
               and the indentation of a block comment's lines) differ
               between input and output
  second pass  files a second `fmt --check` would change again
  over width   output lines longer than the width whose text, white space
               left out, is not part of an over-width line of the input
               (lines that fitted and no longer do, or joins)
  lone ;       output lines holding only `;`, beyond those of the input
  lone ,       likewise `,`
  ragged       pairs of consecutive input lines whose n-th words start at
               one column, reached across two or more spaces (a table the
               author lined up), that follow each other in the output too
               but no longer line up, wherever they stand there (a pair the
               output keeps as another place of the input wrote it is the
               author's own)
With --comments N, a block comment is first put at N random token
boundaries of each file (outside directives), and the copy with the
comments is the input.

Usage: bench/fmt_audit.py [--vemra EXE] [--width W] [--indent N] [--comments N]
                          [--seed S] [--show K] [--keep DIR] FILELIST|DIR...
A generated tree (bench/gen_tree.sh DIR) is audited as DIR/files.f.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = re.compile(r"\.(sv|svh|v|vh)$")
TOKEN = re.compile(r'^([A-Z_]+)@(\d+)\.\.(\d+)')
SPACE_KINDS = {"WHITESPACE", "NEWLINE", "EOF"}


def sources(args):
    out = []
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                out += [os.path.join(root, n) for n in sorted(names) if SOURCE.search(n)]
        else:
            base = os.path.dirname(a)
            for line in open(a, encoding="utf-8", errors="replace"):
                w = line.split("//")[0].strip()
                if w and not w.startswith(("+", "-")):
                    p = w if os.path.isabs(w) else os.path.join(base, w)
                    if os.path.isfile(p) and SOURCE.search(p):
                        out.append(p)
    seen = set()
    return [p for p in out if not (p in seen or seen.add(p))]


def tokens(vemra, path):
    """(kind, text) of every token but white space, or None if lex fails."""
    r = subprocess.run([vemra, "lex", path], capture_output=True)
    if r.returncode != 0:
        return None
    data = open(path, "rb").read()
    out = []
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        m = TOKEN.match(line)
        if m and m.group(1) not in SPACE_KINDS:
            text = data[int(m.group(2)):int(m.group(3))]
            if m.group(1) == "BLOCK_COMMENT":
                # a block comment moves with its code: its lines may shift
                text = b"\n".join(l.strip() for l in text.split(b"\n"))
            out.append((m.group(1), text))
    return out


def inject(vemra, path, count, rng):
    """Puts `/*c*/` at `count` random token boundaries outside directive lines."""
    r = subprocess.run([vemra, "lex", path], capture_output=True)
    if r.returncode != 0:
        return
    data = open(path, "rb").read()
    spots = []
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        m = TOKEN.match(line)
        if not m:
            continue
        start = int(m.group(2))
        ls = data.rfind(b"\n", 0, start) + 1
        head = data[ls:start]
        prev = data[:ls].rstrip(b"\n")
        continued = prev.endswith(b"\\")
        if b"`" in head or head.lstrip().startswith(b"`") or continued:
            continue
        if data[start:start + 1] == b"`":
            continue
        spots.append(start)
    rng.shuffle(spots)
    for at in sorted(spots[:count], reverse=True):
        data = data[:at] + b"/*c*/" + data[at:]
    open(path, "wb").write(data)


def aligned_pairs(lines):
    """(i, n) for consecutive lines i, i+1 of one indentation, neither only a
    comment, whose n-th words start at one column that one of them reaches
    across two or more spaces: a table the author lined up."""
    out = []
    for i in range(len(lines) - 1):
        a, b = lines[i], lines[i + 1]
        if not a.strip() or not b.strip():
            continue
        if a.lstrip().startswith(("//", "/*", "*")) or b.lstrip().startswith(("//", "/*", "*")):
            continue
        if len(a) - len(a.lstrip()) != len(b) - len(b.lstrip()):
            continue
        wa = [m for m in re.finditer(r"\S+", a)]
        wb = [m for m in re.finditer(r"\S+", b)]
        for n in range(1, min(len(wa), len(wb))):
            if wa[n].start() != wb[n].start():
                continue
            if wa[n].start() - wa[n - 1].end() >= 2 or wb[n].start() - wb[n - 1].end() >= 2:
                out.append((i, n))
                break
    return out


def norm(s):
    return " ".join(s.split())


def bare(s):
    return "".join(s.split())


def ragged(before, after):
    """Aligned pairs of `before` whose two lines follow each other in `after`
    and whose aligned token no longer shares a column there."""
    index = {}
    for k, line in enumerate(after):
        index.setdefault(norm(line), []).append(k)
    # Pairs of the input as written: an output pair among them is the
    # author's own text kept, not a table the formatter made ragged.
    written = {(before[i].strip(), before[i + 1].strip()) for i in range(len(before) - 1)}
    count, examples = 0, []
    for i, n in aligned_pairs(before):
        a, b = before[i], before[i + 1]
        na, nb = norm(a), norm(b)
        # A pair whose lines stand in the output more than once is ragged
        # only if no place of it lines up: the first place found may be
        # another copy of the same two lines.
        places = [k for k in index.get(na, []) if k + 1 < len(after) and norm(after[k + 1]) == nb]
        ragged_at = []
        for k in places:
            ca = [m.start() for m in re.finditer(r"\S+", after[k])]
            cb = [m.start() for m in re.finditer(r"\S+", after[k + 1])]
            if ca[n] != cb[n] and (after[k].strip(), after[k + 1].strip()) not in written:
                ragged_at.append(k)
        if ragged_at and len(ragged_at) == len(places):
            k = ragged_at[0]
            count += 1
            examples.append((a, b, after[k], after[k + 1]))
    return count, examples


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vemra", default="build/src/vemra/vemra")
    ap.add_argument("--width", type=int, default=100)
    ap.add_argument("--indent", type=int, help="indentation step (default: the formatter's)")
    ap.add_argument("--comments", type=int, default=0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--show", type=int, default=0, help="print K examples of each finding")
    ap.add_argument("--keep", help="keep the formatted copies in this directory")
    ap.add_argument("inputs", nargs="+")
    o = ap.parse_args()
    vemra = os.path.abspath(o.vemra)
    files = sources(o.inputs)
    if not files:
        sys.exit("fmt_audit: no source files")
    work = o.keep or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    rng = random.Random(o.seed)
    with open(os.path.join(work, "vemra.toml"), "w") as f:
        f.write("[fmt]\nwidth = %d\n" % o.width)
        if o.indent is not None:
            f.write("indent = %d\n" % o.indent)
    pairs = []
    for n, p in enumerate(files):
        inp = os.path.join(work, "in", "%05d_%s" % (n, os.path.basename(p)))
        out = os.path.join(work, "out", "%05d_%s" % (n, os.path.basename(p)))
        os.makedirs(os.path.dirname(inp), exist_ok=True)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.copyfile(p, inp)
        if o.comments:
            inject(vemra, inp, o.comments, rng)
        shutil.copyfile(inp, out)
        pairs.append((p, inp, out))
    outs = [q for _, _, q in pairs]
    r = subprocess.run([vemra, "-q", "fmt", "-w"] + outs, capture_output=True, cwd=work)
    refused = [l for l in r.stderr.decode("utf-8", "replace").splitlines()
               if l.startswith("error") or "refus" in l or "would change" in l or "would rewrite" in l]
    # A file fmt refused is left as it was; tell them apart by asking again.
    second = subprocess.run([vemra, "fmt", "--check"] + outs, capture_output=True, cwd=work)
    unstable = [l for l in second.stdout.decode("utf-8", "replace").splitlines() if l.strip()]

    tok_changed, over, lone, lone_comma, rag = [], [], 0, 0, 0
    rag_examples, over_examples = [], []
    for src, inp, out in pairs:
        a = open(inp, encoding="utf-8", errors="replace").read().split("\n")
        b = open(out, encoding="utf-8", errors="replace").read().split("\n")
        if a == b:
            continue
        ta, tb = tokens(vemra, inp), tokens(vemra, out)
        if ta is not None and ta != tb:
            tok_changed.append(src)
        # Compared without white space: a long line the formatter respaced
        # (`a+:b` to `a +: b`) is not new.
        wide_in = "\n".join(bare(l) for l in a if len(l) > o.width)
        for l in b:
            if len(l) > o.width and bare(l) not in wide_in:
                over.append(src)
                over_examples.append((src, l))
        lone += max(0, sum(1 for l in b if l.strip() == ";") - sum(1 for l in a if l.strip() == ";"))
        lone_comma += max(0, sum(1 for l in b if l.strip() == ",") - sum(1 for l in a if l.strip() == ","))
        c, ex = ragged(a, b)
        rag += c
        rag_examples += [(src,) + e for e in ex]

    print("files:        %d (width %d%s%s)" % (len(files), o.width,
          ", indent %d" % o.indent if o.indent is not None else "",
          ", %d comments injected each" % o.comments if o.comments else ""))
    print("refused:      %d" % len(refused))
    print("tokens:       %d" % len(tok_changed))
    print("second pass:  %d" % len(unstable))
    print("over width:   %d lines in %d files" % (len(over), len(set(over))))
    print("lone ;:       %d" % lone)
    print("lone ,:       %d" % lone_comma)
    print("ragged:       %d" % rag)
    if o.show:
        for l in refused[:o.show]:
            print("refused:", l)
        for f in tok_changed[:o.show]:
            print("tokens:", f)
        for l in unstable[:o.show]:
            print("second pass:", l)
        for src, l in over_examples[:o.show]:
            print("over width: %s\n    %s" % (src, l))
        for src, a, b, x, y in rag_examples[:o.show]:
            print("ragged: %s\n  in:  %s\n       %s\n  out: %s\n       %s" % (src, a, b, x, y))
    if not o.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
