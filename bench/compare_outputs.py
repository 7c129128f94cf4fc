#!/usr/bin/env python3
"""Converts every workbook with two builds of tuvo-cli and compares what each did.

For each workbook: the exit code, the document's bytes (when one was written),
the JSON line (result, messages, code, detail, summary, trace) and, from a
second run without --json, the summary and the totals under it must be the
same for both programs. Used before and after changing how workbooks are read:

    bench/compare_outputs.py OLD/tuvo-cli NEW/tuvo-cli [FOLDER_OR_FILE...]

Without folders it takes bench/out/ (the benchmark workbooks, `bench/run.py
--generate-only` writes them), the nearest shared/corpus/ beside the repository
or a folder above it, and examples/; a folder that does not exist is named. Prints one line
per difference and a total; exits 1 when anything differs.
"""

import hashlib
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SUFFIXES = (".xlsx", ".xlsm", ".xls", ".ods", ".xml", ".et", ".csv", ".txt", ".html", ".pdf", ".bin", ".zip")


def workbooks(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, _, names in sorted(os.walk(path)):
            if os.sep + "results" in folder or os.sep + "peers" in folder or "lo_profile" in folder:
                continue
            # bench/out also holds conversions, the floor's copies and other commits' trees.
            inside = os.path.relpath(os.path.abspath(folder), os.path.join(HERE, "out"))
            if inside.split(os.sep)[0] in ("xml", "floor", "against"):
                continue
            for name in sorted(names):
                if name.lower().endswith(SUFFIXES) and not name.endswith(".xlsx.json"):
                    yield os.path.join(folder, name)


def convert(cli, workbook, scratch):
    # The same output path for both programs (they convert a workbook one
    # after the other): the summary names it.
    out = os.path.join(scratch, hashlib.sha1(workbook.encode()).hexdigest() + ".xml")
    env = dict(os.environ, LANG="zh_CN.UTF-8", LC_ALL="")
    p = subprocess.run([cli, "convert", workbook, "-o", out, "--json", "--quiet"],
                       capture_output=True, env=env, timeout=600)
    document = None
    if os.path.exists(out):
        with open(out, "rb") as f:
            document = hashlib.sha256(f.read()).hexdigest()
        os.unlink(out)
    lines = []
    for line in p.stdout.decode("utf-8", "replace").splitlines():
        try:
            record = json.loads(line)
        except ValueError:
            lines.append(line)
            continue
        record.pop("workbook", None)
        # The summary names the output file, whose name differs between the two programs.
        if isinstance(record.get("summary"), str):
            record["summary"] = record["summary"].replace(out, "OUTPUT.xml")
        lines.append(record)
    # Without --json: the summary and the totals under it, as a clerk reads them.
    plain = subprocess.run([cli, "convert", workbook, "-o", out], capture_output=True, env=env,
                           timeout=600)
    if os.path.exists(out):
        os.unlink(out)
    summary = (plain.stdout + plain.stderr).decode("utf-8", "replace").replace(out, "OUTPUT.xml")
    return {"exit": p.returncode, "document": document, "json": lines,
            "stderr": p.stderr.decode("utf-8", "replace"), "summary": summary}


def default_corpus():
    """The nearest shared/corpus beside the repository or a folder above it (a
    worktree may sit two folders below the one that holds shared/)."""
    d = os.path.dirname(ROOT)
    for _ in range(3):
        if os.path.isdir(os.path.join(d, "shared", "corpus")):
            return os.path.join(d, "shared", "corpus")
        d = os.path.dirname(d)
    return os.path.join(os.path.dirname(ROOT), "shared", "corpus")


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    old, new = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    paths = sys.argv[3:] or [os.path.join(HERE, "out"), default_corpus(),
                             os.path.join(ROOT, "examples")]
    for p in paths:
        if not os.path.exists(p):
            print(f"compare_outputs.py: {p} does not exist: not compared", file=sys.stderr)
    books = list(workbooks(p for p in paths if os.path.exists(p)))
    differ = 0
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(2) as pool:
        def both(book):
            return book, convert(old, book, scratch), convert(new, book, scratch)
        for book, a, b in pool.map(both, books):
            for key in ("exit", "document", "json", "stderr", "summary"):
                if a[key] != b[key]:
                    differ += 1
                    print(f"{book}: {key} differs\n  old: {a[key]!r}\n  new: {b[key]!r}")
                    break
    print(f"{len(books)} workbooks, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
