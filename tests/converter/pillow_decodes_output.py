#!/usr/bin/python3
"""Decodes nconvert's output with Pillow, a decoder that shares nothing with ours, and
compares its pixels with Pillow's reading of the input.

usage: pillow_decodes_output.py NCONVERT CORPUS_DIR
Exits 77 (skipped) when Pillow is missing.
"""
import os
import random
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("SKIPPED: Pillow is not installed (Debian package python3-pil); "
          "the output was not checked with an independent decoder")
    sys.exit(77)

NCONVERT, CORPUS = sys.argv[1], sys.argv[2]

# Files our converter rejects on purpose (see corpus_test.cpp), and one Pillow cannot read.
REJECTED = {"cross_scan_line_truncated.tga", "p_8.tga"}
# Pillow neither reads nor skips a colour map of 15-bit entries, so it takes map bytes for
# pixels: it cannot judge these files either way.
PILLOW_MISREADS = {"b5-cmap.tga", "b5-unused-cmap.tga"}


def corpus_inputs():
    for root, _, names in os.walk(CORPUS):
        if os.sep + "regression" in root:
            continue
        for name in sorted(names):
            if name.endswith(".tga") and name not in REJECTED | PILLOW_MISREADS:
                yield os.path.join(root, name)


def generated_inputs(folder):
    rng = random.Random(7)
    for mode in ("L", "LA", "P", "RGB", "RGBA"):
        for orientation in (1, -1):
            img = Image.new(mode, (300, 9))
            bands = len(img.getbands())
            data = []
            while len(data) < 300 * 9:
                value = tuple(rng.randrange(4) * 60 for _ in range(bands))
                data.extend([value if bands > 1 else value[0]] * rng.choice((1, 1, 2, 5, 130)))
            img.putdata(data[: 300 * 9])
            path = os.path.join(folder, "gen_%s_%d.tga" % (mode, orientation))
            img.save(path, orientation=orientation)
            yield path


def pixel_data_start(data):
    start = 18 + data[0]
    if data[1] == 1:
        start += (data[5] | data[6] << 8) * ((data[7] + 7) // 8)
    return start


def unpacked_copy(path, folder):
    """For inputs whose packets cross scan lines, which Pillow cannot read: the same image
    with its pixels written raw, unpacked by this script's own small decoder."""
    data = open(path, "rb").read()
    width, height = data[12] | data[13] << 8, data[14] | data[15] << 8
    pb = (data[16] + 7) // 8
    start = pos = pixel_data_start(data)
    out = bytearray()
    while len(out) < width * height * pb:
        head = data[pos]
        count = (head & 0x7F) + 1
        if head & 0x80:
            out += data[pos + 1:pos + 1 + pb] * count
            pos += 1 + pb
        else:
            out += data[pos + 1:pos + 1 + count * pb]
            pos += 1 + count * pb
    header = bytearray(data[:18])
    header[2] &= 7
    raw = os.path.join(folder, "unpacked_" + os.path.basename(path))
    with open(raw, "wb") as f:
        f.write(bytes(header) + data[18:start] + bytes(out[:width * height * pb]))
    return raw


def pixels(path):
    with Image.open(path) as img:
        return img.mode, img.size, img.tobytes()


def main():
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        inputs = list(corpus_inputs()) + list(generated_inputs(tmp))
        for i, path in enumerate(inputs):
            name = os.path.basename(path)
            out = os.path.join(tmp, "out%d.tga" % i)
            run = subprocess.run([NCONVERT, "-c", "1", "-o", out, path],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("FAIL %s: nconvert exited %d: %s" % (name, run.returncode, run.stderr.strip()))
                failed += 1
                continue
            try:
                got = pixels(out)
            except OSError as error:
                print("FAIL %s: Pillow cannot read our output: %s" % (name, error))
                failed += 1
                continue
            try:
                expected = pixels(path)
            except OSError:
                expected = pixels(unpacked_copy(path, tmp))
            if got != expected:
                print("FAIL %s: Pillow decodes different pixels from our output" % name)
                failed += 1
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or passed == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
