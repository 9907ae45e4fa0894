#!/usr/bin/python3
"""What --reformat buys and costs: total output bytes without it, with it (the default kinds)
and with --reformat=alpha,gray,palette,palette-alpha (32-bit colour maps too, which Pillow
cannot read), how many files changed format, and nconvert's CPU time per file each way,
over the repository's corpus of
real files, the generated textures, and any folders of real files given with --extra (for
example the textures of an installed game package). --huge adds the peak memory of both on
a 4096 x 4096 opaque 32-bit image of few colours, which --reformat rewrites as a colour map
(the second pass over the input).

Run after `cmake --preset bench && cmake --build --preset bench --target nconvert make_textures`:
    /usr/bin/python3 bench/converter/reformat.py [--runs N] [--huge] [--extra DIR ...]
"""
import argparse
import os
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIN = os.path.join(REPO, "build", "bench", "bin")
SKIP = ("regression", "cross_scan_line_truncated.tga", "p_8.tga")


def tga_files(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            if name.lower().endswith(".tga") and not any(s in path for s in SKIP):
                found.append(path)
    return sorted(found)


def cpu_seconds(argv):
    """CPU time (user + system) of one process and its exit code; a shared machine's wall
    time would measure the neighbours."""
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


# The runs compared: their names and nconvert's options.
RUNS = (
    ("without", []),
    ("with", ["--reformat"]),
    ("alpha map", ["--reformat=alpha,gray,palette,palette-alpha"]),
)


def convert(nconvert, path, out, options, runs):
    """Output size, best CPU time of `runs`, and the output's (type, depth, map entry size);
    None on failure."""
    best = None
    for _ in range(runs):
        if os.path.exists(out):
            os.unlink(out)
        argv = [nconvert, "-c", "1"] + options + ["-o", out, path]
        seconds, code = cpu_seconds(argv)
        if code != 0:
            return None
        best = seconds if best is None else min(best, seconds)
    with open(out, "rb") as f:
        header = f.read(18)
    return os.path.getsize(out), best, (header[2], header[16], header[7])


def measure(name, files, nconvert, runs, tmp):
    totals = {"files": 0, "in": 0}
    for run, _ in RUNS:
        totals.update({run: 0, "t " + run: 0.0, "changed " + run: 0})
    for i, path in enumerate(files):
        results = {}
        for k, (run, options) in enumerate(RUNS):
            results[run] = convert(nconvert, path, os.path.join(tmp, "%s%d.tga" % ("abc"[k], i)),
                                   options, runs)
        if results["without"] is None:
            continue  # refused either way: not part of the comparison
        if None in results.values():
            print("  %s: --reformat failed where the plain conversion did not" % path)
            continue
        totals["files"] += 1
        totals["in"] += os.path.getsize(path)
        for run, _ in RUNS:
            totals[run] += results[run][0]
            totals["t " + run] += results[run][1]
            totals["changed " + run] += results[run][2] != results["without"][2]
    n = max(totals["files"], 1)
    print("%-22s %5d files  input %11d  without %11d  CPU per file %7.2f ms" % (
        name, totals["files"], totals["in"], totals["without"],
        1000 * totals["t without"] / n))
    for run, options in RUNS[1:]:
        print("  %-44s %11d  (%5.1f%% smaller, %d changed format)  CPU per file %7.2f ms "
              "(%.2fx)" % (
                  " ".join(options), totals[run], saving(totals, run), totals["changed " + run],
                  1000 * totals["t " + run] / n,
                  totals["t " + run] / totals["t without"] if totals["t without"] else 0.0))
    return totals


def saving(totals, run):
    """How much smaller `run`'s total is than the plain run's, in percent."""
    if not totals["without"]:
        return 0.0
    return 100.0 * (1 - totals[run] / totals["without"])


def peak_rss_kib(argv, tmp):
    report = os.path.join(tmp, "rss.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        return int(f.read().split()[-1])


def huge(nconvert, tmp):
    """4096 x 4096 32-bit pixels of 16 colours in runs, a 64 MiB raw input: opaque, which
    --reformat rewrites with a 24-bit map, and translucent, which only palette-alpha maps."""
    width = height = 4096
    header = bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + width.to_bytes(2, "little") + \
        height.to_bytes(2, "little") + bytes([32, 8])
    for translucent in (False, True):
        kind = "translucent" if translucent else "opaque"
        path = os.path.join(tmp, "huge_%s_16_colours.tga" % kind)
        with open(path, "wb") as f:
            f.write(header)
            for y in range(height):
                row = bytearray()
                for x in range(0, width, 16):
                    k = (x // 16 + y // 8) % 16
                    row += bytes([k * 16, 255 - k * 16, k * 7, k * 17 if translucent else 255]) * 16
                f.write(row)
        for name, options in RUNS:
            out = os.path.join(tmp, "huge_out.tga")
            if os.path.exists(out):
                os.unlink(out)
            argv = [nconvert, "-c", "1"] + options + ["-o", out, path]
            rss = peak_rss_kib(argv, tmp)
            os.unlink(out)  # nconvert never replaces a file
            seconds, _ = cpu_seconds(argv)
            print("huge 4096x4096x32 %-11s %-9s peak RSS %7d KiB  CPU %.2f s  output %d bytes" % (
                kind, name, rss, seconds, os.path.getsize(out)))
        os.unlink(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--huge", action="store_true")
    parser.add_argument("--extra", nargs="*", default=[],
                        help="folders of real TGA files from elsewhere")
    args = parser.parse_args()
    nconvert = os.path.join(BIN, "nconvert")
    with tempfile.TemporaryDirectory() as tmp:
        textures = os.path.join(tmp, "textures")
        os.mkdir(textures)
        subprocess.run([os.path.join(BIN, "make_textures"), textures], check=True)
        real = measure("corpus (real files)", tga_files(os.path.join(REPO, "tests/data/corpus")),
                       nconvert, args.runs, tmp)
        measure("generated textures", tga_files(textures), nconvert, args.runs, tmp)
        for folder in args.extra:
            totals = measure(os.path.basename(os.path.normpath(folder)) + " (real files)",
                             tga_files(folder), nconvert, args.runs, tmp)
            for key in ["files"] + [run for run, _ in RUNS]:
                real[key] += totals[key]
        if args.extra:
            print("all real files: %d files, %.1f%% smaller with --reformat, %.1f%% with "
                  "palette-alpha too (the aim is 15%%)" % (
                      real["files"], saving(real, "with"), saving(real, "alpha map")))
        if args.huge:
            huge(nconvert, tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
