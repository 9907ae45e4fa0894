#!/usr/bin/python3
"""Side-by-side comparison of nconvert with ImageMagick and Pillow: whole-process time per
file and MB/s of pixel data, output sizes, peak memory on large textures, a plain `cp` of
the same bytes, and the in-process encoder rate against Pillow's. A static program that does
nothing, started with the same arguments, is the floor for one process per file: nconvert's
time per small file is given as a multiple of it (the target is 1.3x at most).

Run after `cmake --preset bench && cmake --build --preset bench`:
    /usr/bin/python3 bench/converter/compare.py [--runs N] [--huge]
The large textures are a 4096 x 4096 32-bit sprite sheet (long runs: the cost is reading)
and a 4096 x 4096 24-bit photo-like texture (hardly any runs: writing and reading back).
--huge adds a 16384 x 16384 32-bit sprite sheet (1 GiB; ImageMagick then needs a few GiB).
"""
import argparse
import glob
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None  # the large textures are ours, not a decompression bomb

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP_CORPUS = ("regression", "cross_scan_line_truncated.tga", "p_8.tga")


def pixel_bytes(path):
    with open(path, "rb") as f:
        h = f.read(18)
    return (h[12] | h[13] << 8) * (h[14] | h[15] << 8) * ((h[16] + 7) // 8)


def pixel_data(path):
    """(image type class, pixel bits, bytes of pixel data) of a TGA file, RLE or raw; None
    for a file that is not a TGA we can walk."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        w, h, bits = data[12] | data[13] << 8, data[14] | data[15] << 8, data[16]
        pb = (bits + 7) // 8
        start = 18 + data[0]
        if data[1] == 1:
            start += (data[5] | data[6] << 8) * ((data[7] + 7) // 8)
        if not data[2] & 8:
            return data[2] & 7, bits, w * h * pb
        pos, left = start, w * h
        while left > 0:
            head = data[pos]
            count = (head & 0x7F) + 1
            pos += 1 + (pb if head & 0x80 else count * pb)
            left -= count
        return data[2] & 7, bits, pos - start
    except (IndexError, OSError):
        return None


def spawn(argv):
    """Wall time, exit code and CPU time (user + system) of one process, started without a
    shell. CPU time is what the process itself cost; wall time also counts waiting for a
    core, which on a shared machine measures the neighbours."""
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall, os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime


def peak_rss_kib(argv, out, tmp):
    """Peak RSS of the program itself, measured by GNU time (a child spawned from this large
    Python process would be charged for the parent's pages it shares before exec)."""
    if os.path.exists(out):
        os.unlink(out)
    report = os.path.join(tmp, "rss.txt")
    code = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(report) as f:
        return int(f.read().split()[-1]) if code == 0 else None


def timed_runs(make_argv, out, runs):
    # The fastest run: the machine is shared, and slower runs measure the neighbours.
    times, cpu, code = [], [], 0
    for _ in range(runs):
        if os.path.exists(out):
            os.unlink(out)
        t, code, c = spawn(make_argv())
        times.append(t)
        cpu.append(c)
    return min(times), code, min(cpu)


def pillow_convert(src, out, runs):
    """(wall, CPU) seconds of the fastest in-process open + save, or None if Pillow fails."""
    times, cpu = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        try:
            Image.open(src).save(out, compression="tga_rle")
        except Exception:
            return None
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    return min(times), min(cpu)


def tools(nconvert, convert, noop):
    return {
        "no-op": lambda i, o: (lambda: [noop, "-c", "1", "-o", o, i]),
        "nconvert": lambda i, o: (lambda: [nconvert, "-c", "1", "-o", o, i]),
        "ImageMagick": lambda i, o: (lambda: [convert, i, "-compress", "RLE", o]),
        "cp": lambda i, o: (lambda: ["/bin/cp", i, o]),
    }


def run_set(files, tmp, runs, nconvert, convert, noop, with_cp):
    rows = []
    for path in files:
        row = {"file": os.path.basename(path), "pixels": pixel_bytes(path), "in": os.path.getsize(path)}
        for name, make in tools(nconvert, convert, noop).items():
            if name == "cp" and not with_cp:
                continue
            if name == "no-op" and with_cp:
                continue  # the large set measures throughput; the floor is for small files
            out = os.path.join(tmp, "out_%s.tga" % name)
            t, code, cpu = timed_runs(make(path, out), out, runs)
            row[name] = t if code == 0 else None
            row[name + "_cpu"] = cpu if code == 0 else None
            row[name + "_rss"] = peak_rss_kib(make(path, out)(), out, tmp) if with_cp else None
            row[name + "_size"] = os.path.getsize(out) if code == 0 and os.path.exists(out) else None
            row[name + "_pixels"] = pixel_data(out) if row[name + "_size"] and name != "cp" else None
        out = os.path.join(tmp, "out_pillow.tga")
        pillow = pillow_convert(path, out, runs)
        row["Pillow"], row["Pillow_cpu"] = pillow if pillow else (None, None)
        row["Pillow_size"] = os.path.getsize(out) if row["Pillow"] else None
        row["Pillow_pixels"] = pixel_data(out) if row["Pillow"] else None
        rows.append(row)
    return rows


def mbps(pixels, seconds):
    return pixels / seconds / 1e6 if seconds else float("nan")


def comparable(r, n):
    """The peer kept the image's class and depth, so its pixel data can be compared with ours."""
    ours, theirs = r.get("nconvert_pixels"), r.get(n + "_pixels")
    return ours and theirs and ours[:2] == theirs[:2]


def summarize(title, rows, names):
    print("\n== %s: %d files ==" % (title, len(rows)))
    common = [r for r in rows if all(r.get(n) for n in names)]
    print("%-13s %9s %10s %9s %8s %12s %12s %16s" % (
        "tool", "ms/file", "CPU ms/file", "MB/s", "failed", "pixel data", "ours, same", "formats"))
    for n in names:
        total_t = sum(r[n] for r in common)
        total_cpu = sum(r[n + "_cpu"] for r in common)
        failed = sum(1 for r in rows if not r.get(n))
        same = [r for r in common if comparable(r, n)]
        theirs = sum(r[n + "_pixels"][2] for r in same)
        ours = sum(r["nconvert_pixels"][2] for r in same)
        print("%-13s %9.3f %10.3f %9.1f %8d %12d %12d %16s" % (
            n, 1000 * total_t / max(len(common), 1), 1000 * total_cpu / max(len(common), 1),
            mbps(sum(r["pixels"] for r in common), total_t), failed, theirs, ours,
            "%d/%d kept" % (len(same), len(common))))
    print("(times over the %d files every tool converted; pixel data compared only where the"
          " peer kept class and depth)" % len(common))
    bigger = sorted({r["file"] for r in rows for n in names if n != "nconvert" and comparable(r, n)
                     and r["nconvert_pixels"][2] > r[n + "_pixels"][2]})
    print("files where our pixel data is larger than a peer's: %s" % (", ".join(bigger) or "none"))


def against_noop(rows, limit=1.3):
    """nconvert's time per file as a multiple of starting the no-op program with the same
    arguments, by wall time and by CPU time (the fastest of the runs each). The median file
    is the typical one; the mean is weighted by the few large generated textures, where the
    work and not the process start is the cost."""
    print("\n== Whole-process time against a static no-op program (%d files) ==" % len(rows))
    print("%-8s %10s %10s %9s %9s %9s  %s" % ("measure", "no-op ms", "ours ms", "median x",
                                             "mean x", "worst x", "worst file"))
    median = {}
    for label, key in (("wall", ""), ("CPU", "_cpu")):
        pairs = [(r["nconvert" + key], r["no-op" + key], r["file"]) for r in rows
                 if r.get("nconvert" + key) and r.get("no-op" + key)]
        if not pairs:
            continue
        ours = sum(p[0] for p in pairs) / len(pairs)
        floor = sum(p[1] for p in pairs) / len(pairs)
        ratios = sorted(p[0] / p[1] for p in pairs)
        median[label] = ratios[len(ratios) // 2]
        worst = max(pairs, key=lambda p: p[0] / p[1])
        print("%-8s %10.3f %10.3f %9.2f %9.2f %9.2f  %s" % (
            label, 1000 * floor, 1000 * ours, median[label], ours / floor, worst[0] / worst[1],
            worst[2]))
    if "wall" in median:
        print("median file's wall time within %.1fx of the no-op: %s" % (
            limit, "yes" if median["wall"] <= limit else "NO (%.2fx)" % median["wall"]))


def per_file_table(rows):
    print("\n%-30s %9s %8s %8s %8s %10s %10s %10s" % (
        "file", "px bytes", "ours ms", "IM ms", "PIL ms", "ours data", "IM data", "PIL data"))
    fmt = lambda v: ("%8.2f" % (v * 1000)) if v else "%8s" % "fail"

    def data(r, n):
        if not r.get(n + "_pixels"):
            return "-"
        return str(r[n + "_pixels"][2]) + ("" if comparable(r, n) or n == "nconvert" else "*")
    for r in rows:
        print("%-30s %9d %s %s %s %10s %10s %10s" % (
            r["file"][:30], r["pixels"], fmt(r["nconvert"]), fmt(r["ImageMagick"]), fmt(r["Pillow"]),
            data(r, "nconvert"), data(r, "ImageMagick"), data(r, "Pillow")))
    print("(data: bytes of RLE pixel data written; * = the peer changed class or depth)")


def encoder_rates(bench, files):
    """Our in-process encoder (Google Benchmark) against Pillow's save to memory."""
    env = dict(os.environ, NCONVERT_BENCH_FILES=":".join(files))
    out = subprocess.run([bench, "--benchmark_filter=encode_rows/", "--benchmark_format=json",
                          "--benchmark_min_time=0.1", "--benchmark_repetitions=5"],
                         env=env, capture_output=True, text=True)
    # Best of the repetitions, as for Pillow: on a shared machine the slower ones measure
    # the neighbours.
    ours = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            name = b["name"].split("/", 1)[1]
            ours[name] = max(ours.get(name, 0.0), b["bytes_per_second"] / 1e6)
    print("\n== Encoder in process (pixel MB/s of the file's own pixel size) ==")
    print("%-34s %12s %12s %8s" % ("file", "ours", "Pillow", "ratio"))
    for path in files:
        img = Image.open(path)
        img.load()
        best = float("inf")
        for _ in range(10):
            buf = io.BytesIO()
            start = time.perf_counter()
            img.save(buf, format="TGA", compression="tga_rle")
            best = min(best, time.perf_counter() - start)
        theirs = pixel_bytes(path) / best / 1e6
        mine = ours.get(path, float("nan"))
        print("%-34s %12.1f %12.1f %7.2fx" % (os.path.basename(path)[:34], mine, theirs, mine / theirs))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(REPO, "build", "bench"))
    ap.add_argument("--corpus", default=os.environ.get("TARNWICK_CORPUS_DIR",
                                                       os.path.join(REPO, "tests", "data", "corpus")))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--huge", action="store_true")
    ap.add_argument("--convert", help="ImageMagick's convert (default: the packaged binary)")
    args = ap.parse_args()
    bin_dir = os.path.join(args.build, "bin")
    nconvert = os.path.join(bin_dir, "nconvert")
    # The packaged binary itself, not a wrapper script that may stand in front of it on PATH.
    convert = args.convert or next((c for c in ("/usr/bin/convert-im6.q16", "/usr/bin/convert")
                                    if os.path.exists(c)), None) or shutil.which("convert")
    if not convert:
        sys.exit("ImageMagick's convert is not installed")
    noop = os.path.join(bin_dir, "noop_static")

    with tempfile.TemporaryDirectory(dir=os.path.join(REPO, "build")) as tmp:
        gen = os.path.join(tmp, "textures")
        os.mkdir(gen)
        subprocess.run([os.path.join(bin_dir, "make_textures"), gen], check=True)
        small = sorted(p for p in glob.glob(os.path.join(args.corpus, "**", "*.tga"), recursive=True)
                       if not any(s in p for s in SKIP_CORPUS)) + sorted(glob.glob(gen + "/*.tga"))
        rows = run_set(small, tmp, args.runs, nconvert, convert, noop, with_cp=False)
        per_file_table(rows)
        against_noop(rows)
        summarize("Corpus and generated textures (whole process)", rows,
                  ["nconvert", "ImageMagick", "Pillow"])

        large_dir = os.path.join(tmp, "large")
        os.mkdir(large_dir)
        sizes = [(4096, 4096, "32")] + ([(16384, 16384, "32")] if args.huge else [])
        for w, h, bits in sizes:
            subprocess.run([os.path.join(bin_dir, "make_textures"), large_dir, str(w), str(h), bits],
                           check=True)
        subprocess.run([os.path.join(bin_dir, "make_textures"), large_dir, "4096", "4096", "24",
                        "photo"], check=True)
        large = sorted(glob.glob(large_dir + "/*.tga"))
        big_rows = run_set(large, tmp, max(1, min(args.runs, 3)), nconvert, convert, noop,
                           with_cp=True)
        for r in big_rows:
            print("\n== Large texture %s (%d MiB of pixels) ==" % (r["file"], r["pixels"] >> 20))
            print("%-13s %9s %9s %9s %13s %14s %10s" % (
                "tool", "seconds", "CPU s", "MB/s", "peak RSS MiB", "output bytes", "vs ours"))
            for n in ("nconvert", "ImageMagick", "Pillow", "cp"):
                t = r.get(n)
                rss = r.get(n + "_rss")
                print("%-13s %9s %9s %9s %13s %14s %10s" % (
                    n, "%.3f" % t if t else "fail", "%.3f" % r[n + "_cpu"] if t else "-",
                    "%.1f" % mbps(r["pixels"], t) if t else "-",
                    "%.1f" % (rss / 1024) if rss else "(in-process)", r.get(n + "_size") or "-",
                    "%.2fx" % (t / r["nconvert"]) if t and r.get("nconvert") else "-"))
        encoder_rates(os.path.join(bin_dir, "encoder_bench"),
                      [p for p in sorted(large) if os.path.getsize(p) < 100 << 20] +
                      sorted(glob.glob(gen + "/*.tga")))


if __name__ == "__main__":
    main()
