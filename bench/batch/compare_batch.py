#!/usr/bin/python3
"""tarnwick-batch against its peers, in one run on this machine:

1. a few hundred small real TGA files (the corpus, copied several times): per-file time of
   one `mogrify -compress RLE` process over copies of the files against one tarnwick-batch
   process (into an output folder, and in place as mogrify works);
2. large files (64 MiB each, long runs and photo-like): throughput against `cp -r` of the
   same bytes;
3. 100,000 small generated files: wall time and peak memory, with 10,000 for comparison
   (the memory must not grow with the number of files).

Run after `cmake --preset bench && cmake --build build/bench --target tarnwick-batch
make_textures`:
    /usr/bin/python3 bench/batch/compare_batch.py [--copies 6] [--runs 3] [--many 100000]
Needs ImageMagick (mogrify). Everything is written below build/.
"""
import argparse
import glob
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP_CORPUS = ("regression", "cross_scan_line_truncated.tga", "p_8.tga")


def spawn(argv):
    """Wall seconds, exit code and CPU seconds (user + system) of one process, its output
    discarded. On a shared machine wall time also counts waiting for a core; CPU time is
    what the program itself cost."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                            (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
    return (time.perf_counter() - start, os.waitstatus_to_exitcode(status),
            usage.ru_utime + usage.ru_stime)


def timed_peak(argv, tmp):
    """(wall seconds, peak RSS KiB, exit code) measured by GNU time."""
    report = os.path.join(tmp, "time.txt")
    code = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", report] + argv,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(report) as f:
        wall, rss = f.read().split()[-2:]
    return float(wall), int(rss), code


def fresh_copy(src, dst):
    if os.path.exists(dst):
        shutil.rmtree(dst)
    shutil.copytree(src, dst)


def best_of(runs, contenders):
    """{name: (fastest wall, its exit code, least CPU)} over `runs` rounds. The contenders
    take turns within each round, so a busy moment of the machine falls on all of them."""
    best = {}
    for _ in range(runs):
        for name, prepare, argv in contenders:
            prepare()
            t, code, cpu = spawn(argv())
            old = best.get(name, (float("inf"), 0, float("inf")))
            best[name] = (min(old[0], t), code if t < old[0] else old[1], min(old[2], cpu))
    return best


def small_real_files(args, tmp, batch):
    corpus = sorted(p for p in glob.glob(os.path.join(args.corpus, "**", "*.tga"), recursive=True)
                    if not any(s in p for s in SKIP_CORPUS))
    src = os.path.join(tmp, "small")
    for c in range(args.copies):
        folder = os.path.join(src, "copy%d" % c)
        os.makedirs(folder)
        for p in corpus:
            shutil.copy(p, folder)
    files = len(corpus) * args.copies
    work, out = os.path.join(tmp, "small-work"), os.path.join(tmp, "small-out")

    def listed():
        return sorted(glob.glob(os.path.join(work, "*", "*.tga")))

    def prepare_in_place():
        fresh_copy(src, work)

    def prepare_output():
        fresh_copy(src, work)
        shutil.rmtree(out, ignore_errors=True)

    best = best_of(args.runs, [
        ("mogrify -compress RLE", prepare_in_place,
         lambda: ["mogrify", "-compress", "RLE"] + listed()),
        ("tarnwick-batch -o OUT", prepare_output, lambda: [batch, "-q", "-o", out, work]),
        ("tarnwick-batch --in-place", prepare_in_place,
         lambda: [batch, "-q", "--in-place", work])])
    print("\n== %d small real TGA files (%d corpus files x %d copies), %d KiB in all ==" % (
        files, len(corpus), args.copies, sum(os.path.getsize(p) for p in corpus) * args.copies // 1024))
    print("%-30s %9s %10s %11s %10s %5s" % ("", "ms/file", "vs mogrify", "CPU ms/file", "vs mogrify",
                                          "exit"))
    m_wall, _, m_cpu = best["mogrify -compress RLE"]
    for name, (wall, code, cpu) in best.items():
        print("%-30s %9.4f %9.1fx %11.4f %9.1fx %5d" % (name, 1000 * wall / files, m_wall / wall,
                                                      1000 * cpu / files, m_cpu / cpu, code))
    print("(exit: the status of the fastest run; mogrify fails on some of the corpus files)")


def large_files(args, tmp, batch, make_textures):
    src = os.path.join(tmp, "large")
    os.makedirs(src)
    for i, kind in enumerate(["sprite", "photo"] * (args.large // 2)):
        gen = os.path.join(tmp, "gen%d" % i)
        os.makedirs(gen)
        argv = [make_textures, gen, "4096", "4096", "32"] + (["photo"] if kind == "photo" else [])
        subprocess.run(argv, check=True)
        made = glob.glob(os.path.join(gen, "*.tga"))[0]
        os.rename(made, os.path.join(src, "%s%d.tga" % (kind, i)))
        os.rmdir(gen)
    total = sum(os.path.getsize(p) for p in glob.glob(os.path.join(src, "*.tga")))
    dst = os.path.join(tmp, "large-out")

    def clear():
        shutil.rmtree(dst, ignore_errors=True)

    spawn(["cat"] + glob.glob(os.path.join(src, "*.tga")))  # the same page-cache start for both
    best = best_of(args.runs, [("cp -r", clear, lambda: ["cp", "-r", src, dst]),
                               ("tarnwick-batch -o OUT", clear,
                                lambda: [batch, "-q", "-o", dst, src])])
    clear()
    print("\n== %d large files (4096 x 4096 32-bit, half long runs, half photo-like), %.0f MiB ==" % (
        args.large, total / 2**20))
    print("%-30s %9s %10s %11s %5s" % ("", "MiB/s", "vs cp", "CPU s", "exit"))
    cp_wall = best["cp -r"][0]
    for name, (wall, code, cpu) in best.items():
        print("%-30s %9.0f %9.2fx %11.3f %5d" % (name, total / 2**20 / wall, cp_wall / wall, cpu,
                                                code))


def small_tga(seed):
    """A 32 x 32 24-bit texture with runs and noise, uncompressed."""
    rnd = random.Random(seed)
    rows = []
    for _ in range(32):
        row, left = bytearray(), 32
        while left:
            n = min(left, rnd.choice([1, 1, 3, 8, 16, 32]))
            row += bytes([rnd.randrange(256) for _ in range(3)]) * n
            left -= n
        rows.append(bytes(row))
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 32, 32, 24, 0) + b"".join(rows)


def many_files(args, tmp, batch):
    src = os.path.join(tmp, "many")
    samples = [small_tga(s) for s in range(64)]
    per_folder = 1000
    for i in range(args.many):
        folder = os.path.join(src, "f%03d" % (i // per_folder))
        if i % per_folder == 0:
            os.makedirs(folder)
        with open(os.path.join(folder, "t%06d.tga" % i), "wb") as f:
            f.write(samples[i % len(samples)])
    # A tenth of the folders, named one by one: a walk does not follow links to folders.
    tenth = [os.path.join(src, d)
             for d in sorted(os.listdir(src))[: max(1, len(os.listdir(src)) // 10)]]
    print("\n== many small generated files (32 x 32 24-bit, %d per folder) ==" % per_folder)
    print("%-34s %10s %10s %12s %8s" % ("", "files", "seconds", "peak RSS MiB", "exit"))
    for name, roots, count in (("a tenth", tenth, args.many // 10), ("all", [src], args.many)):
        out = os.path.join(tmp, "many-out")
        shutil.rmtree(out, ignore_errors=True)
        wall, rss, code = timed_peak([batch, "-q", "-o", out] + roots, tmp)
        print("%-34s %10d %10.2f %12.1f %8d" % ("tarnwick-batch -o OUT, " + name, count, wall,
                                                 rss / 1024, code))
        shutil.rmtree(out, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(REPO, "build", "bench"))
    ap.add_argument("--corpus", default=os.path.join(REPO, "tests", "data", "corpus"))
    ap.add_argument("--copies", type=int, default=6)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--large", type=int, default=4)
    ap.add_argument("--many", type=int, default=100000)
    ap.add_argument("--only", choices=["small", "large", "many"])
    args = ap.parse_args()
    batch = os.path.join(args.build, "bin", "tarnwick-batch")
    make_textures = os.path.join(args.build, "bin", "make_textures")
    if not shutil.which("mogrify"):
        sys.exit("ImageMagick's mogrify is not installed")
    print("%d cores; tarnwick-batch uses all of them (-j default)" % os.cpu_count())
    with tempfile.TemporaryDirectory(dir=os.path.join(REPO, "build")) as tmp:
        if args.only in (None, "small"):
            small_real_files(args, tmp, batch)
        if args.only in (None, "large"):
            large_files(args, tmp, batch, make_textures)
        if args.only in (None, "many"):
            many_files(args, tmp, batch)


if __name__ == "__main__":
    main()
