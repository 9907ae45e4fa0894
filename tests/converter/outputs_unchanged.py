#!/usr/bin/python3
"""Runs nconvert over every corpus file and compares each output's SHA-256 (or its exit code,
for files it refuses) with the list recorded before --reformat existed: without that option
every output must stay byte for byte what it was.

usage: outputs_unchanged.py NCONVERT CORPUS_DIR LIST [--write]
--write records the list instead (only when the encoder is meant to change its output).
"""
import hashlib
import os
import subprocess
import sys
import tempfile


def corpus_files(corpus):
    for root, _, names in os.walk(corpus):
        for name in names:
            if name.endswith(".tga"):
                path = os.path.join(root, name)
                yield os.path.relpath(path, corpus).replace(os.sep, "/"), path


def outcomes(nconvert, corpus):
    found = {}
    with tempfile.TemporaryDirectory() as tmp:
        for i, (name, path) in enumerate(sorted(corpus_files(corpus))):
            out = os.path.join(tmp, "out%d.tga" % i)
            run = subprocess.run([nconvert, "-c", "1", "-o", out, path], capture_output=True)
            if run.returncode != 0:
                found[name] = "exit %d" % run.returncode
            else:
                with open(out, "rb") as f:
                    found[name] = hashlib.sha256(f.read()).hexdigest()
    return found


def main():
    nconvert, corpus, listing = sys.argv[1:4]
    found = outcomes(nconvert, corpus)
    if sys.argv[4:] == ["--write"]:
        with open(listing, "w") as f:
            for name in sorted(found):
                f.write("%s  %s\n" % (found[name], name))
        return 0
    expected = {}
    with open(listing) as f:
        for line in f:
            outcome, name = line.rstrip("\n").split("  ", 1)
            expected[name] = outcome
    failed = 0
    for name in sorted(set(expected) | set(found)):
        if expected.get(name) != found.get(name):
            print("FAIL %s: recorded %s, now %s" % (name, expected.get(name), found.get(name)))
            failed += 1
    print("%d files, %d differ" % (len(found), failed))
    return 1 if failed or not found else 0


if __name__ == "__main__":
    sys.exit(main())
