#!/usr/bin/python3
"""Start-up cost of two nconvert builds side by side, against a static no-op program.

Each round converts every small corpus file once with each program, the programs taking
turns file by file, so a slower moment of the machine costs all of them alike. Prints the
mean time per file of each and its multiple of the no-op (the target is 1.2x at most).

    /usr/bin/python3 bench/converter/startup.py OLD_NCONVERT NEW_NCONVERT NOOP [--rounds N]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SMALL = 64 * 1024  # bytes: where starting the process is most of the cost


def small_corpus():
    root = os.path.join(REPO, "tests", "data", "corpus")
    found = []
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.lower().endswith(".tga") and os.path.getsize(path) <= SMALL:
                found.append(path)
    return sorted(found)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("noop")
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    programs = {"old": args.old, "new": args.new, "no-op": args.noop}
    files = small_corpus()
    spent = {name: 0.0 for name in programs}
    runs = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.tga")
        for _ in range(args.rounds):
            for path in files:
                for name, program in programs.items():
                    start = time.perf_counter()
                    subprocess.run([program, "-c", "1", "-o", out, path],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    spent[name] += time.perf_counter() - start
                    if os.path.exists(out):
                        os.remove(out)
                runs += 1
    floor = spent["no-op"] / runs
    print(f"{len(files)} small files x {args.rounds} rounds, programs interleaved")
    for name in programs:
        per_file = spent[name] / runs
        print(f"{name:6} {per_file * 1e3:7.3f} ms/file  {per_file / floor:5.2f}x no-op")
    return 0


if __name__ == "__main__":
    sys.exit(main())
