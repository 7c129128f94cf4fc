#!/usr/bin/env python3
"""Whole-process benchmark of `tuvo-cli convert`, beside unzip and the peers.

From a fresh clone: builds Release, generates the benchmark workbooks when
missing (bench/out/), then on each workbook measures
  - tuvo-cli convert: median wall time (hyperfine) and peak RSS (/usr/bin/time -v);
  - the floor `unzip -p FILE xl/worksheets/sheet1.xml > /dev/null` (.xlsx only);
  - with --peers, the peer readers that were fastest on that workbook when the
    peers were last recorded, using the reader scripts as they are;
and prints a Markdown table. A failing tuvo-cli is reported and the run goes on.

Standard library only. Usage: bench/run.py --help
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PY = "/usr/bin/python3"  # the Debian peer packages install for the system Python

# (name, kind, data rows, source .xlsx for an .xls copy)
WORKBOOKS = [
    ("vat_1row.xlsx", "vat", 1, None),
    ("vat_1k.xlsx", "vat", 1000, None),
    ("vat_1k.xls", "vat", 1000, "vat_1k.xlsx"),
    ("vat_60k.xlsx", "vat", 60000, None),
    ("vat_60k.xls", "vat", 60000, "vat_60k.xlsx"),
    ("vat_100k.xlsx", "vat", 100000, None),
    # 金额 as =ROUND(M*N,2) without a stored result, as scripts write it
    ("vat_100k_formulas.xlsx", "vat", 100000, "vat_100k.xlsx"),
    ("vat_1m.xlsx", "vat", 1000000, None),
    ("freight_100k.xlsx", "freight", 100000, None),
    ("vehicle_100k.xlsx", "vehicle", 100000, None),
]

# The peers' medians (s) as recorded in shared/peers/peers.md on the same kind
# of machine, for the readers this script can run, fastest first. The table
# shows these, marked "(peers.md)", for peers not measured in this run.
RECORDED = {
    "vat_1row.xlsx": [("xlrd 1.2", 0.092), ("ssconvert -> csv", 0.139),
                      ("openpyxl read_only", 0.243), ("exceljs stream", 0.471)],
    "vat_1k.xlsx": [("ssconvert -> csv", 0.120), ("xlrd 1.2", 0.215),
                    ("openpyxl read_only", 0.436), ("exceljs stream", 0.989)],
    "vat_1k.xls": [("xlrd 1.2", 0.113), ("ssconvert -> csv", 0.123)],
    "vat_60k.xlsx": [("openpyxl read_only", 2.481), ("exceljs stream", 2.587),
                     ("ssconvert -> csv", 2.919), ("xlrd 1.2", 3.199)],
    "vat_60k.xls": [("xlrd 1.2", 1.492), ("ssconvert -> csv", 2.180)],
    "vat_100k.xlsx": [("openpyxl read_only", 4.049), ("ssconvert -> csv", 4.233),
                      ("exceljs stream", 4.401), ("xlrd 1.2", 5.764)],
    "vat_1m.xlsx": [("exceljs stream", 23.193), ("ssconvert -> csv", 49.158),
                    ("xlrd 1.2", 50.095), ("openpyxl read_only", 52.422)],
}
# Peers within this factor of the recorded fastest are measured with --peers.
NEAR_FASTEST = 1.3
# The other layouts were not recorded; these peers are tried on them.
UNRECORDED_PEERS = ["openpyxl read_only", "ssconvert -> csv", "exceljs stream"]

EXCELJS = "exceljs@4.4.0"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def run(cmd, **kw):
    return subprocess.run(cmd, text=True, capture_output=True, **kw)


def runs_for(rows, tool):
    """(runs, warm-up runs) by workbook size; the peers as they were recorded."""
    if rows <= 1000:
        return (10, 2) if tool == "tuvo" else (5, 1)
    if rows <= 100000:
        return (5, 1) if tool == "tuvo" else (3, 1)
    return (3, 1) if tool == "tuvo" else (3, 0)


# ---------------------------------------------------------------- build

def build(build_dir, source=ROOT, targets=()):
    """Configures and builds `source` Release in `build_dir` (`targets`, or all)."""
    log(f"== building Release in {build_dir}")
    cfg = ["cmake", "-S", source, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
           "-DTUVO_BUILD_APP=OFF", "-DTUVO_BUILD_TESTS=OFF", "-DTUVO_BUILD_BENCH=ON"]
    if shutil.which("ninja") and not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        cfg += ["-G", "Ninja"]
    make = ["cmake", "--build", build_dir, "--parallel", "2"]
    for cmd in (cfg, make + (["--target", *targets] if targets else [])):
        p = run(cmd)
        if p.returncode != 0:
            sys.exit(f"run.py: build failed: {' '.join(cmd)}\n{p.stdout[-3000:]}{p.stderr[-3000:]}")


# ---------------------------------------------------------------- workbooks

def formulas_without_results(source, path):
    """Copies the VAT workbook `source` to `path` with every 金额 cell (column O
    of a goods row) replaced by the formula =ROUND(Mn*Nn,2) and no result, as
    openpyxl and scripts write formulas."""
    cell = re.compile(r'<c r="O(\d+)"><v>[^<]*</v></c>')
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(path + ".tmp", "w",
                                                         zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                data = cell.sub(lambda m: f'<c r="O{m[1]}"><f>ROUND(M{m[1]}*N{m[1]},2)</f></c>',
                                data.decode("utf-8")).encode("utf-8")
            zout.writestr(item, data)
    os.replace(path + ".tmp", path)


def generate(out, generator, only):
    """Writes the missing workbooks; returns {name: sidecar} for those present."""
    have = {}
    soffice = shutil.which("soffice")
    for name, kind, rows, source in WORKBOOKS:
        if only and name not in only:
            continue
        path = os.path.join(out, name)
        if source:
            meta_path = os.path.join(out, source + ".json")
            if not os.path.exists(path) and name.endswith("_formulas.xlsx"):
                if source not in have:
                    continue
                log(f"== deriving {name} from {source}: 金额 as formulas without results")
                formulas_without_results(os.path.join(out, source), path)
            elif not os.path.exists(path):
                if not soffice:
                    log(f"-- soffice not found: skipping {name} (install libreoffice-calc-nogui)")
                    continue
                if source not in have:
                    continue
                log(f"== converting {source} to {name} with LibreOffice")
                profile = os.path.join(out, "lo_profile")
                p = run([soffice, f"-env:UserInstallation=file://{profile}", "--headless",
                         "--norestore", "--convert-to", "xls", "--outdir", out,
                         os.path.join(out, source)])
                if p.returncode != 0 or not os.path.exists(path):
                    log(f"-- LibreOffice did not write {name}: {(p.stderr or p.stdout)[-500:]}")
                    continue
        else:
            meta_path = path + ".json"
            if not (os.path.exists(path) and os.path.exists(meta_path)):
                if not generator:
                    log(f"-- no generator: cannot write {name}")
                    continue
                log(f"== generating {name}")
                p = run([generator, kind, str(rows), path])
                if p.returncode != 0:
                    log(f"-- generator failed on {name}: {p.stderr.strip()}")
                    continue
        meta = json.load(open(meta_path, encoding="utf-8"))
        meta["bytes"] = os.path.getsize(path)
        have[name] = meta
    return have


# ---------------------------------------------------------------- measuring

def hyperfine(label, cmd, runs, warmup, results, env=None, ignore_failure=False):
    """Median, min, max, user, system of `cmd` (a list), or an error text."""
    js = os.path.join(results, re.sub(r"[^A-Za-z0-9_.-]+", "_", label) + ".json")
    hf = ["hyperfine", "--style", "basic", "-N", "--runs", str(runs), "--warmup", str(warmup),
          "--export-json", js]
    if ignore_failure:
        hf.append("-i")
    p = run(hf + [shlex.join(cmd)], env=env)
    if p.returncode != 0:
        return {"status": "failed", "error": (p.stderr or p.stdout).strip()[-600:]}
    r = json.load(open(js))["results"][0]
    return {"status": "ok", "median_s": r["median"], "min_s": r["min"], "max_s": r["max"],
            "user_s": r["user"], "system_s": r["system"], "runs": runs, "warmup": warmup}


def time_v(cmd, results, env=None):
    """One run under /usr/bin/time -v: exit code, peak RSS (MB), output texts."""
    report = os.path.join(results, "time-v.txt")
    p = run(["/usr/bin/time", "-v", "-o", report] + cmd, env=env)
    text = open(report).read() if os.path.exists(report) else ""
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text)
    return {"returncode": p.returncode, "peak_rss_mb": round(int(m.group(1)) / 1024, 1) if m else None,
            "stdout": p.stdout, "stderr": p.stderr}


def count_documents(path, kind):
    """Documents in a converted file: lines " <Fp>" (VAT) or " <body>"."""
    mark = b"\n <Fp>\r\n" if kind == "vat" else b"\n <body>\r\n"
    n, tail = 0, b""
    with open(path, "rb") as fh:
        for chunk in iter(lambda: fh.read(1 << 24), b""):
            block = tail + chunk
            n += block.count(mark)
            tail = block[-(len(mark) - 1):]
    return n


def measure_tuvo(cli, name, path, meta, out, results, runs):
    xml = os.path.join(out, "xml", os.path.splitext(name)[0] + ".xml")
    os.makedirs(os.path.dirname(xml), exist_ok=True)
    cmd = [cli, "convert", path, "-o", xml]
    probe = time_v(cmd, results)
    rec = {"cmd": shlex.join(cmd), "peak_rss_mb": probe["peak_rss_mb"]}
    if probe["returncode"] != 0:
        said = (probe["stderr"].strip() or probe["stdout"].strip() or "no message")
        said = " / ".join(line.strip() for line in said.splitlines() if line.strip())
        rec.update(status="failed", error=f"exit {probe['returncode']}: {said[-400:]}")
        return rec
    rec["output_mb"] = round(os.path.getsize(xml) / 1e6, 2) if os.path.exists(xml) else None
    docs = count_documents(xml, meta["kind"]) if os.path.exists(xml) else 0
    rec["documents"] = docs
    n, w = runs or runs_for(meta["data_rows"], "tuvo")
    rec.update(hyperfine(f"{name}__tuvo", cmd, n, w, results))
    if rec["status"] == "ok" and docs != meta["invoices"]:
        rec["status"] = "wrong output"
        rec["error"] = f"{docs} documents in {xml}, {meta['invoices']} invoices in the workbook"
    return rec


def measure_floor(name, path, meta, results, runs):
    n, w = runs or runs_for(meta["data_rows"], "tuvo")
    return hyperfine(f"{name}__unzip", ["unzip", "-p", path, "xl/worksheets/sheet1.xml"], n, w,
                     results)


# ---------------------------------------------------------------- peers

def peer_commands(peers_dir, out):
    """{peer: (function(file, output) -> argv, extensions, available?)}."""
    readers = os.path.join(peers_dir, "readers")

    def has_module(module, check=""):
        if not os.path.exists(PY):
            return False
        return run([PY, "-c", f"import {module}{check}"]).returncode == 0

    node_modules = os.path.join(out, "peers", "node_modules")
    return {
        "openpyxl read_only": (lambda f, o: [PY, os.path.join(readers, "read_openpyxl.py"), f, o],
                               ("xlsx",), has_module("openpyxl")),
        # xlrd 2 reads .xls only; 1.2 (Debian 12) both.
        "xlrd 1.2": (lambda f, o: [PY, os.path.join(readers, "read_xlrd.py"), f, o],
                     ("xls", "xlsx"),
                     has_module("xlrd", "; assert xlrd.__version__.startswith('1.')")),
        "exceljs stream": (lambda f, o: ["node", os.path.join(readers, "read_exceljs_stream.js"),
                                         f, o],
                           ("xlsx",),
                           bool(shutil.which("node"))
                           and os.path.isdir(os.path.join(node_modules, "exceljs"))),
        "ssconvert -> csv": (lambda f, o: [os.path.join(readers, "ssconvert_csv.sh"), f, o],
                             ("xlsx", "xls"), bool(shutil.which("ssconvert"))),
    }


def default_peers_dir():
    d = os.path.dirname(ROOT)
    for _ in range(3):
        if os.path.isdir(os.path.join(d, "shared", "peers", "readers")):
            return os.path.join(d, "shared", "peers")
        d = os.path.dirname(d)
    return os.path.join(os.path.dirname(ROOT), "shared", "peers")


def install_exceljs(out):
    prefix = os.path.join(out, "peers")
    if os.path.isdir(os.path.join(prefix, "node_modules", "exceljs")):
        return
    if not shutil.which("npm"):
        log("-- npm not found: exceljs not installed")
        return
    os.makedirs(prefix, exist_ok=True)
    log(f"== npm install {EXCELJS} into {prefix}")
    p = run(["npm", "install", "--prefix", prefix, "--no-audit", "--no-fund", EXCELJS])
    if p.returncode != 0:
        log(f"-- npm install failed: {p.stderr.strip()[-500:]}")


def count_lines(path):
    n = 0
    with open(path, "rb") as fh:
        for chunk in iter(lambda: fh.read(1 << 24), b""):
            n += chunk.count(b"\n")
    return n


def measure_peers(name, path, meta, commands, out, results, runs):
    """Measures the candidate peers; returns the records and the candidates not run."""
    ext = name.rsplit(".", 1)[1]
    recorded = RECORDED.get(name)
    if recorded:
        best = recorded[0][1]
        candidates = [p for p, t in recorded if t <= best * NEAR_FASTEST]
    else:
        candidates = list(UNRECORDED_PEERS)
    measured, skipped = [], []
    env = dict(os.environ, NODE_PATH=os.path.join(out, "peers", "node_modules"),
               BENCH_OUT=os.path.join(out, "peer-output"))
    for peer in candidates:
        argv, exts, available = commands[peer]
        if ext not in exts:
            continue
        if not available:
            skipped.append(peer)
            continue
        o = os.path.join(out, "peer-output", re.sub(r"\W+", "_", peer) + "_" + name + ".txt")
        os.makedirs(os.path.dirname(o), exist_ok=True)
        n, w = runs or runs_for(meta["data_rows"], "peer")
        log(f"   {peer} ({n} runs)")
        rec = {"peer": peer}
        rec.update(hyperfine(f"{name}__{peer}", argv(path, o), n, w, results, env=env))
        if rec["status"] == "ok" and os.path.exists(o):
            lines = count_lines(o)
            if lines != meta["last_row"]:
                rec["status"] = "incomplete output"
                rec["error"] = f"{lines} lines written, the sheet has {meta['last_row']} rows"
        measured.append(rec)
    return measured, skipped


def fastest_peer(name, measured, skipped):
    """(peer, seconds, source) of the fastest peer: measured now or recorded."""
    options = [(r["median_s"], r["peer"], "measured") for r in measured if r["status"] == "ok"]
    recorded = dict(RECORDED.get(name, []))
    options += [(recorded[p], p, "peers.md") for p in skipped if p in recorded]
    if not options and name in RECORDED:       # nothing could run: the recorded fastest
        p, t = RECORDED[name][0]
        options = [(t, p, "peers.md")]
    if not options:
        return None
    t, p, source = min(options)
    return p, t, source


# ---------------------------------------------------------------- table

def fmt_s(t):
    return "—" if t is None else (f"{t:.3f}" if t < 10 else f"{t:.1f}")


def table(rows):
    head = ("| workbook | rows | tuvo median s | tuvo CPU s | peak MB | unzip -p s | ratio to unzip "
            "| fastest peer | its time s | speed-up |\n"
            "|---|---:|---:|---:|---:|---:|---:|---|---:|---:|\n")
    lines = []
    notes = []
    for r in rows:
        t = r["tuvo"]
        ok = t.get("status") == "ok"
        tuvo_s = fmt_s(t["median_s"]) if ok else t.get("status", "not run")
        cpu = fmt_s(t["user_s"] + t["system_s"]) if ok else "—"
        if not ok and t.get("error"):
            notes.append(f"- {r['name']}: tuvo-cli {t.get('status')}: {t['error']}")
        peak = f"{t['peak_rss_mb']:.1f}" if ok and t.get("peak_rss_mb") is not None else "—"
        floor = r.get("unzip") or {}
        floor_s = floor.get("median_s") if floor.get("status") == "ok" else None
        ratio = f"{t['median_s'] / floor_s:.2f}" if ok and floor_s else "—"
        peer = r.get("fastest")
        if peer:
            p, s, source = peer
            peer_txt = p + (" (peers.md)" if source == "peers.md" else "")
            peer_s = fmt_s(s) + (" (peers.md)" if source == "peers.md" else "")
            x = s / t["median_s"] if ok and t["median_s"] > 0 else None
            speed = "—" if x is None else (f"{x:.1f}×" if x < 10 else f"{x:.0f}×")
        else:
            peer_txt, peer_s, speed = "—", "—", "—"
        lines.append(f"| {r['name']} | {r['rows']:,} | {tuvo_s} | {cpu} | {peak} | {fmt_s(floor_s)} | "
                     f"{ratio} | {peer_txt} | {peer_s} | {speed} |")
        for m in r.get("peers", []):
            if m["status"] != "ok":
                notes.append(f"- {r['name']}: {m['peer']} {m['status']}: {m.get('error', '')}")
    timed = [(r["name"], m) for r in rows for m in r.get("peers", []) if m["status"] == "ok"]
    if timed:
        notes.append("\nPeers timed in this run (median, min–max s): " + "; ".join(
            f"{name} {m['peer']} {fmt_s(m['median_s'])} ({fmt_s(m['min_s'])}–{fmt_s(m['max_s'])})"
            for name, m in timed) + ".")
    return head + "\n".join(lines) + "\n" + ("\n" + "\n".join(notes) + "\n" if notes else "")


# ---------------------------------------------------------------- --against

def git(*args):
    p = run(["git", "-C", ROOT] + list(args))
    if p.returncode != 0:
        sys.exit(f"run.py: git {' '.join(args)} failed: {p.stderr.strip()}")
    return p.stdout.strip()


def build_revision(rev, out):
    """The tuvo-cli of commit `rev`, built Release from a worktree of its own in
    OUT/against/SHA/ (kept, so that a second run only rebuilds what changed)."""
    sha = git("rev-parse", "--verify", rev + "^{commit}")
    folder = os.path.join(out, "against", sha[:12])
    tree = os.path.join(folder, "tree")
    if not os.path.exists(os.path.join(tree, "CMakeLists.txt")):
        os.makedirs(folder, exist_ok=True)
        git("worktree", "prune")
        log(f"== checking out {rev} ({sha[:12]}) into {tree}")
        git("worktree", "add", "--detach", "--force", tree, sha)
    build(os.path.join(folder, "build-release"), tree, ("tuvo-cli",))
    return sha, os.path.join(folder, "build-release", "src", "cli", "tuvo-cli")


def zip_members(path):
    """{name: (method, offset of the compressed data, compressed size, CRC-32, size)}."""
    import struct
    import zipfile
    members = {}
    with zipfile.ZipFile(path) as z, open(path, "rb") as fh:
        for info in z.infolist():
            fh.seek(info.header_offset)
            head = fh.read(30)
            name_len, extra_len = struct.unpack("<HH", head[26:30])
            members[info.filename] = (info.compress_type, info.header_offset + 30 + name_len
                                      + extra_len, info.compress_size, info.CRC, info.file_size)
    return members


def floor_parts(path):
    """The parts a conversion of `path` inflates at least: the first sheet and the shared strings."""
    members = zip_members(path)
    return [p for p in ("xl/worksheets/sheet1.xml", "xl/sharedStrings.xml") if p in members]


def gzip_copies(path, parts, folder):
    """Each part's own deflate stream from the workbook, wrapped as a .gz file (no
    recompression: igzip inflates exactly what the reader inflates)."""
    import struct
    os.makedirs(folder, exist_ok=True)
    members = zip_members(path)
    files = []
    stamp = os.path.getmtime(path)
    for part in parts:
        method, offset, csize, crc, size = members[part]
        if method != 8:
            return None
        gz = os.path.join(folder, os.path.basename(path) + "." + part.replace("/", "_") + ".gz")
        if not os.path.exists(gz) or os.path.getmtime(gz) < stamp:
            with open(path, "rb") as src, open(gz + ".tmp", "wb") as dst:
                dst.write(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff")
                src.seek(offset)
                left = csize
                while left:
                    chunk = src.read(min(left, 1 << 24))
                    dst.write(chunk)
                    left -= len(chunk)
                dst.write(struct.pack("<II", crc, size & 0xFFFFFFFF))
            os.replace(gz + ".tmp", gz)
        files.append(gz)
    return files


def timed(cmd, pin):
    """(wall s, CPU s: user + system) of one run of `cmd`, its output discarded; None on failure."""
    if pin:
        cmd = ["taskset", "-c", pin] + cmd
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        return None
    return wall, usage.ru_utime + usage.ru_stime


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def spread(values):
    """(lowest, highest) of the middle half, or of all of them for fewer than 8."""
    v = sorted(values)
    if len(v) >= 8:
        q = len(v) // 4
        v = v[q:len(v) - q]
    return v[0], v[-1]


def compare(a_cli, b_cli, names, have, out, results, runs, warmup, pin, floors):
    """Times A and B in turn on each workbook, with the floors in the same rounds
    (A, B, unzip, igzip, then igzip, unzip, B, A, ...); one record per workbook."""
    records = []
    gz_folder = os.path.join(out, "floor")
    for name in names:
        meta = have[name]
        path = os.path.join(out, name)
        xml = os.path.join(out, "xml", "against", os.path.splitext(name)[0])
        os.makedirs(os.path.dirname(xml), exist_ok=True)
        cmds = {"A": [a_cli, "convert", path, "-o", xml + ".a.xml"],
                "B": [b_cli, "convert", path, "-o", xml + ".b.xml"]}
        if floors and name.endswith(".xlsx"):
            parts = floor_parts(path)
            cmds["unzip"] = ["unzip", "-p", path] + parts
            gz = gzip_copies(path, parts, gz_folder) if shutil.which("igzip") else None
            if gz:
                cmds["igzip"] = ["igzip", "-dc"] + gz
        rec = {"name": name, "rows": meta["data_rows"], "pin": pin, "failed": []}
        for key in ("A", "B"):
            probe = time_v(cmds[key], results)
            rec[key + "_peak_mb"] = probe["peak_rss_mb"]
            if probe["returncode"] != 0:
                rec["failed"].append(f"{key} exit {probe['returncode']}")
        if rec["failed"]:
            records.append(rec)
            log(f"   {name}: {', '.join(rec['failed'])}")
            continue
        n, w = (runs, warmup) if runs else runs_for(meta["data_rows"], "tuvo")
        if meta["data_rows"] >= 1000000 and not runs:
            n = 5  # five pairs: a ratio's spread needs more than three
        times = {key: [] for key in cmds}
        for i in range(w + n):
            # A, B, ... then ..., B, A: whatever the second place costs or
            # gains (a warmer cache, a busier moment) falls on both alike.
            order = list(cmds.items())
            for key, cmd in (order if i % 2 == 0 else order[::-1]):
                t = timed(cmd, pin)
                if t is None:
                    sys.exit(f"run.py: {' '.join(cmd)} failed")
                if i >= w:
                    times[key].append(t)
        rec["times"] = times
        wall = [b[0] / a[0] for a, b in zip(times["A"], times["B"])]
        cpu = [b[1] / a[1] for a, b in zip(times["A"], times["B"])]
        rec["wall_ratio"], rec["wall_spread"] = median(wall), spread(wall)
        rec["cpu_ratio"], rec["cpu_spread"] = median(cpu), spread(cpu)
        for key in cmds:
            rec[key + "_wall"] = median([t[0] for t in times[key]])
            rec[key + "_cpu"] = median([t[1] for t in times[key]])
        if "unzip" in times:
            to_unzip = [b[0] / u[0] for b, u in zip(times["B"], times["unzip"])]
            rec["b_to_unzip"], rec["b_to_unzip_spread"] = median(to_unzip), spread(to_unzip)
            a_unzip = [a[0] / u[0] for a, u in zip(times["A"], times["unzip"])]
            rec["a_to_unzip"] = median(a_unzip)
        records.append(rec)
        log(f"   {name}: B/A wall {rec['wall_ratio']:.3f} CPU {rec['cpu_ratio']:.3f}")
    return records


def compare_table(records, a_label, b_label, pin):
    def s(lo_hi):
        return f"{lo_hi[0]:.2f}–{lo_hi[1]:.2f}"

    def t(x):
        return "—" if x is None else (f"{x:.4f}" if x < 0.1 else f"{x:.3f}" if x < 10 else f"{x:.1f}")

    text = (f"A = {a_label}, B = {b_label}" + (f", both pinned to CPUs {pin}" if pin else "")
            + ". Medians of the rounds; ratios are B / A of the same round, "
            "median and (spread: the middle half, or all rounds for fewer than 8).\n\n"
            "| workbook | rounds | A wall s | B wall s | B/A wall | A CPU s | B CPU s | B/A CPU "
            "| A MB | B MB | unzip -p s | igzip -dc s | A/unzip | B/unzip |\n"
            "|---|---:|---:|---:|---|---:|---:|---|---:|---:|---:|---:|---:|---|\n")
    for r in records:
        if r["failed"]:
            text += f"| {r['name']} | failed: {', '.join(r['failed'])} |\n"
            continue
        bu = (f"{r['b_to_unzip']:.2f} ({s(r['b_to_unzip_spread'])})" if "b_to_unzip" in r
              else "—")
        au = f"{r['a_to_unzip']:.2f}" if "a_to_unzip" in r else "—"
        text += (f"| {r['name']} | {len(r['times']['A'])} | {t(r['A_wall'])} | {t(r['B_wall'])} "
                 f"| {r['wall_ratio']:.3f} ({s(r['wall_spread'])}) | {t(r['A_cpu'])} "
                 f"| {t(r['B_cpu'])} | {r['cpu_ratio']:.3f} ({s(r['cpu_spread'])}) "
                 f"| {r['A_peak_mb']} | {r['B_peak_mb']} | {t(r.get('unzip_wall'))} "
                 f"| {t(r.get('igzip_wall'))} | {au} | {bu} |\n")
    return text


# ---------------------------------------------------------------- main

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build-dir", default=os.path.join(ROOT, "build-release"),
                    help="Release build folder (default: build-release in the repository)")
    ap.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    ap.add_argument("--cli", help="tuvo-cli to measure (default: BUILD/src/cli/tuvo-cli)")
    ap.add_argument("--out", default=os.path.join(HERE, "out"),
                    help="workbooks, outputs and results (default: bench/out)")
    ap.add_argument("--only", default="",
                    help="comma-separated workbook names, e.g. vat_1k.xlsx,vat_1m.xlsx")
    ap.add_argument("--skip-1m", action="store_true", help="leave out vat_1m.xlsx")
    ap.add_argument("--runs", type=int, default=0,
                    help="timed runs per command (default by size: 10, 5 or 3)")
    ap.add_argument("--warmup", type=int, default=None, help="warm-up runs (with --runs)")
    ap.add_argument("--generate-only", action="store_true", help="write the workbooks and stop")
    ap.add_argument("--peers", action="store_true",
                    help="also measure the peers (installs exceljs into OUT/peers with npm)")
    ap.add_argument("--against", metavar="REV",
                    help="time this build (B) against commit REV (A), built Release in "
                         "OUT/against/SHA/, in turn on every workbook (A, B, A, B, ...), with "
                         "unzip -p and igzip -dc of the sheet and shared strings in the same rounds")
    ap.add_argument("--pin", metavar="CPUS",
                    help="with --against: run everything under taskset -c CPUS (e.g. 12,13)")
    ap.add_argument("--peers-dir", default=default_peers_dir(),
                    help="the peers' folder with readers/ (default: the nearest shared/peers "
                         "beside the repository or a folder above it)")
    a = ap.parse_args()

    out = os.path.abspath(a.out)
    results = os.path.join(out, "results")
    os.makedirs(results, exist_ok=True)
    build_dir = os.path.abspath(a.build_dir)
    if not a.no_build:
        build(build_dir)
    generator = os.path.join(build_dir, "bench", "tuvo_bench_workbook")
    generator = generator if os.path.exists(generator) else None
    only = {s.strip() for s in a.only.split(",") if s.strip()}
    if a.skip_1m:
        only = only or {w[0] for w in WORKBOOKS}
        only.discard("vat_1m.xlsx")
    # An .xls copy needs its .xlsx.
    sources = {w[3] for w in WORKBOOKS if w[0] in only and w[3]}
    have = generate(out, generator, only | sources)
    if a.against:
        sha, a_cli = build_revision(a.against, out)
        b_cli = a.cli or os.path.join(build_dir, "src", "cli", "tuvo-cli")
        names = [w[0] for w in WORKBOOKS if w[0] in have]
        load_before = open("/proc/loadavg").read().split()[:3]
        started = time.strftime("%Y-%m-%d %H:%M:%S")
        records = compare(a_cli, b_cli, names, have, out, results, a.runs,
                          a.warmup if a.warmup is not None else 1, a.pin, True)
        load = open("/proc/loadavg").read().split()[:3]
        b_label = git("rev-parse", "--short", "HEAD") + (
            " + changes" if git("status", "--porcelain", "--untracked-files=no") else "")
        text = compare_table(records, f"{a.against} ({sha[:7]})", f"this tree ({b_label})", a.pin)
        text += (f"\n{started} – {time.strftime('%H:%M:%S')}; load average before "
                 f"{' '.join(load_before)}, after {' '.join(load)} ({os.cpu_count()} cores).\n")
        tag = re.sub(r"[^A-Za-z0-9_.-]+", "_", a.against) + ("_pin" + a.pin if a.pin else "")
        with open(os.path.join(results, f"against_{tag}.md"), "w", encoding="utf-8") as fh:
            fh.write(text)
        with open(os.path.join(results, f"against_{tag}.json"), "w", encoding="utf-8") as fh:
            json.dump({"when": started, "against": sha, "a": a_cli, "b": b_cli, "pin": a.pin,
                       "records": records}, fh, ensure_ascii=False, indent=1)
        print(text)
        return
    if a.generate_only:
        for name, meta in have.items():
            print(f"{name}: {meta['data_rows']:,} data rows, {meta['invoices']:,} invoices, "
                  f"{meta['bytes'] / 1e6:.2f} MB")
        return

    for tool in ("hyperfine", "unzip", "/usr/bin/time"):
        if not shutil.which(tool):
            sys.exit(f"run.py: {tool} not found (scripts/setup bench installs it)")
    cli = a.cli or os.path.join(build_dir, "src", "cli", "tuvo-cli")
    if not os.path.exists(cli):
        log(f"-- {cli} does not exist: tuvo-cli is not measured")
        cli = None
    runs = (a.runs, a.warmup if a.warmup is not None else 1) if a.runs else None

    commands = {}
    if a.peers:
        peers_dir = os.path.abspath(a.peers_dir)
        if not os.path.isdir(os.path.join(peers_dir, "readers")):
            log(f"-- no peer readers in {peers_dir}: peers shown as recorded")
        else:
            install_exceljs(out)
            commands = peer_commands(peers_dir, out)
            missing = [p for p, c in commands.items() if not c[2]]
            if missing:
                log("-- peers not installed (shown as recorded where they were fastest): "
                    + ", ".join(missing)
                    + "\n   apt-get install python3-openpyxl python3-xlrd gnumeric")

    rows = []
    start_probe = None
    if cli:
        p = run([cli, "--help"])
        if p.returncode == 0:
            n, w = runs or (20, 3)
            start_probe = hyperfine("tuvo-cli --help", [cli, "--help"], n, w, results)
    for name, kind, nrows, _ in WORKBOOKS:
        if name not in have or (only and name not in only):
            continue
        meta = have[name]
        path = os.path.join(out, name)
        log(f"== {name} ({meta['data_rows']:,} rows, {meta['bytes'] / 1e6:.2f} MB)")
        rec = {"name": name, "kind": kind, "rows": meta["data_rows"], "bytes": meta["bytes"]}
        if cli:
            rec["tuvo"] = measure_tuvo(cli, name, path, meta, out, results, runs)
            log(f"   tuvo-cli: {rec['tuvo'].get('status')} "
                f"{fmt_s(rec['tuvo'].get('median_s'))} s {rec['tuvo'].get('error', '')}")
        else:
            rec["tuvo"] = {"status": "not built"}
        if name.endswith(".xlsx"):
            rec["unzip"] = measure_floor(name, path, meta, results, runs)
            log(f"   unzip -p: {fmt_s(rec['unzip'].get('median_s'))} s")
        measured, skipped = ([], [])
        if commands:
            measured, skipped = measure_peers(name, path, meta, commands, out, results, runs)
        elif name in RECORDED:
            skipped = [RECORDED[name][0][0]]
        rec["peers"] = measured
        rec["fastest"] = fastest_peer(name, measured, skipped)
        rows.append(rec)

    text = table(rows)
    if start_probe and start_probe.get("status") == "ok":
        text += (f"\nProcess start (`tuvo-cli --help`): {start_probe['median_s'] * 1000:.1f} ms "
                 "median.\n")
    load = open("/proc/loadavg").read().split()[:3]
    text += f"\nLoad average at the end: {' '.join(load)} ({os.cpu_count()} cores).\n"
    with open(os.path.join(results, "table.md"), "w", encoding="utf-8") as fh:
        fh.write(text)
    with open(os.path.join(results, "results.json"), "w", encoding="utf-8") as fh:
        json.dump({"when": time.strftime("%Y-%m-%d %H:%M:%S"), "cli": cli, "workbooks": rows,
                   "start": start_probe}, fh, ensure_ascii=False, indent=1)
    print(text)


if __name__ == "__main__":
    main()
