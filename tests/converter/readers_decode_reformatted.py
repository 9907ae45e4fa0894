#!/usr/bin/python3
"""Every output of `nconvert --reformat` must show the same RGBA pixels as its input to three
readers that share nothing with us: Pillow, ImageMagick and stb_image. Inputs are the corpus
and images made here that each new format must be chosen for; the test also checks that
every new format was written at least once, so it cannot pass by changing nothing.

usage: readers_decode_reformatted.py NCONVERT STB_RGBA CORPUS_DIR
Exits 77 (skipped) when a reader is missing.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("SKIPPED: Pillow is not installed (python3-pil)")
    sys.exit(77)
if not shutil.which("convert"):
    print("SKIPPED: ImageMagick is not installed (imagemagick)")
    sys.exit(77)

NCONVERT, STB_RGBA, CORPUS = sys.argv[1:4]
if not os.path.exists(STB_RGBA):
    print("SKIPPED: stb_image is not installed (libstb-dev)")
    sys.exit(77)

# Refused by our converter on purpose (see corpus_test.cpp).
REJECTED = {"cross_scan_line_truncated.tga", "p_8.tga"}
# Files that keep their format, so their output is byte for byte the one without --reformat,
# which this reader already reads differently from the input: Pillow does not skip a map of
# 15-bit entries, stb_image skips bytes for a map's first entry and then reads run-length
# data from the wrong place. Not ours to judge here; the file must keep its format.
READER_MISREADS = {
    ("Pillow", "b5-cmap.tga"),
    ("Pillow", "b5-unused-cmap.tga"),
    ("stb_image", "cmap_offset.tga"),
}


def corpus_inputs():
    for root, _, names in os.walk(CORPUS):
        if os.sep + "regression" in root:
            continue
        for name in sorted(names):
            if name.endswith(".tga") and name not in REJECTED:
                yield os.path.join(root, name)


def generated_inputs(folder):
    """Images that fit each new format, in both row orders and both packings."""
    rng = random.Random(21)

    def colour(k, gray, alpha):
        v = (k * 37) % 256
        if gray:
            return (v, v, v, 255)
        return (v, (v * 3 + k) % 256, (k * 11) % 256, alpha(k))

    kinds = {
        "opaque_rgba": ("RGBA", 2000, False, lambda k: 255),
        "gray_rgb": ("RGB", 200, True, lambda k: 255),
        "gray_rgba": ("RGBA", 256, True, lambda k: 255),
        "few_rgb": ("RGB", 40, False, lambda k: 255),
        "few_rgba": ("RGBA", 60, False, lambda k: (k % 5) * 60),
        "opaque_la": ("LA", 256, True, lambda k: 255),
        "palette": ("P", 30, False, lambda k: 255),
    }
    for name, (mode, colours, gray, alpha) in kinds.items():
        for orientation in (1, -1):
            for rle in (False, True):
                data = []
                while len(data) < 150 * 12:
                    data.extend([colour(rng.randrange(colours), gray, alpha)] *
                                rng.choice((1, 1, 2, 3, 9, 140)))
                img = Image.new("RGBA", (150, 12))
                img.putdata(data[:150 * 12])
                if mode == "P":
                    img = img.convert("RGB").quantize(colors=colours)
                else:
                    img = img.convert(mode)
                path = os.path.join(folder, "gen_%s_%d_%d.tga" % (name, orientation, rle))
                img.save(path, orientation=orientation, compression="tga_rle" if rle else None)
                yield path


def pillow(path):
    with Image.open(path) as img:
        return img.size, img.convert("RGBA").tobytes()


def imagemagick(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          check=True, text=True).stdout.split()
    pixels = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                            check=True).stdout
    return (int(size[0]), int(size[1])), pixels


def stb(path):
    out = subprocess.run([STB_RGBA, path], capture_output=True, check=True).stdout
    head, pixels = out.split(b"\n", 1)
    width, height = head.split()
    return (int(width), int(height)), pixels


READERS = {"Pillow": pillow, "ImageMagick": imagemagick, "stb_image": stb}


def read(reader, path):
    try:
        return READERS[reader](path)
    except Exception:  # any reader failure is judged by the caller
        return None


def main():
    failed = 0
    checked = 0
    formats = set()
    with tempfile.TemporaryDirectory() as tmp:
        inputs = list(corpus_inputs()) + list(generated_inputs(tmp))
        for i, path in enumerate(inputs):
            name = os.path.relpath(path, CORPUS) if path.startswith(CORPUS) else \
                os.path.basename(path)
            out = os.path.join(tmp, "out%d.tga" % i)
            run = subprocess.run([NCONVERT, "-c", "1", "--reformat", "-o", out, path],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("FAIL %s: nconvert exited %d: %s" % (name, run.returncode,
                                                          run.stderr.strip()))
                failed += 1
                continue
            with open(path, "rb") as f:
                before = f.read(18)
            with open(out, "rb") as f:
                after = f.read(18)
            changed = (before[2] | 8, before[16], before[7]) != (after[2], after[16], after[7])
            if changed:
                formats.add((after[2], after[16], after[7] if after[2] == 9 else 0))
            for reader in READERS:
                if (reader, os.path.basename(path)) in READER_MISREADS:
                    if changed:
                        print("FAIL %s: changed format although %s misreads it" % (name, reader))
                        failed += 1
                    continue
                expected = read(reader, path)
                if expected is None:
                    continue  # this reader cannot read the input: nothing to keep for it
                got = read(reader, out)
                if got is None:
                    print("FAIL %s: %s cannot read our output" % (name, reader))
                    failed += 1
                elif got != expected:
                    print("FAIL %s: %s shows other pixels in our output (%s)" %
                          (name, reader, "format changed" if changed else "format kept"))
                    failed += 1
                else:
                    checked += 1
    wanted = {(10, 24, 0), (11, 8, 0), (9, 8, 24)}
    for missing in sorted(wanted - formats):
        print("FAIL: no input was written as type %d, %d-bit, map %d" % missing)
        failed += 1
    print("%d readings matched, %d failed; new formats written: %s" %
          (checked, failed, sorted(formats)))
    return 1 if failed or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
