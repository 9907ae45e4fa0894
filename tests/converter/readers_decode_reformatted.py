#!/usr/bin/python3
"""Every output of `nconvert --reformat` must show the same RGBA pixels as its input to three
readers that share nothing with us: Pillow, ImageMagick and stb_image. Inputs are the corpus
and images made here that each new format must be chosen for; the test also checks that
every new format was written at least once, so it cannot pass by changing nothing.

The same inputs go through `--reformat=alpha,gray,palette,palette-alpha` too, whose 32-bit
colour maps ImageMagick and stb_image must read back identically. Pillow (9.4) refuses
every 32-bit colour map with "unrecognized raw mode", which is why that kind is never a
default: the test expects exactly that refusal, so a Pillow that reads them makes it fail
and compares its pixels, and the warning in the help and the README is then due for review.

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
    import PIL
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
        "cutout_rgba": ("RGBA", 90, False, lambda k: 0 if k % 4 == 0 else 255),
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


WITH_ALPHA_MAP = "alpha,gray,palette,palette-alpha"
PILLOW_REFUSAL = "unrecognized raw mode"


def has_32_bit_map(header):
    return header[1] == 1 and header[7] == 32


def pillow_on_32_bit_map(name, path, out):
    """Failures (0 or 1) of Pillow's expected refusal of our 32-bit colour map."""
    try:
        got = pillow(out)
    except ValueError as error:
        if str(error) == PILLOW_REFUSAL:
            return 0
        print("FAIL %s: Pillow refuses our 32-bit map otherwise than expected: %r" %
              (name, str(error)))
        return 1
    except Exception as error:  # pylint: disable=broad-except
        print("FAIL %s: Pillow refuses our 32-bit map otherwise than expected: %s: %s" %
              (name, type(error).__name__, error))
        return 1
    expected = read("Pillow", path)
    print("FAIL %s: Pillow %s reads 32-bit colour maps now (%s): review the help's and the "
          "README's warning about palette-alpha, then compare its pixels here" %
          (name, PIL.__version__, "same pixels" if got == expected else "other pixels than in the input"))
    return 1


# A 32-bit colour map by the TGA 2.0 tables: colour-map type 1, image type 9; the map's
# first entry index 0, length 3, entry size 32; 12 x 1 pixels of depth 8,
# descriptor 0x28 (top-left origin, 8 alpha bits). Entries are stored B, G, R, A; the pixels
# are one raw packet (header 0x0b: count - 1 = 11) of indices 0, 1, 2 four times.
PINNED_32_BIT_MAP = bytes([0, 1, 9, 0, 0, 3, 0, 32, 0, 0, 0, 0, 12, 0, 1, 0, 8, 0x28] +
                          [30, 20, 10, 40, 3, 2, 1, 255, 50, 100, 200, 0] +
                          [11] + [0, 1, 2] * 4)
PINNED_RGBA = bytes([10, 20, 30, 40, 1, 2, 3, 255, 200, 100, 50, 0] * 4)


def check_pinned_32_bit_map(tmp):
    """Failures of the readers on a 32-bit map written by hand from the tables, so that what
    they are held to is the published format, not our encoder's idea of it."""
    path = os.path.join(tmp, "pinned_32_bit_map.tga")
    with open(path, "wb") as f:
        f.write(PINNED_32_BIT_MAP)
    failed = 0
    for reader in ("ImageMagick", "stb_image"):
        got = read(reader, path)
        if got != ((12, 1), PINNED_RGBA):
            print("FAIL pinned 32-bit map: %s shows %r" % (reader, got))
            failed += 1
    return failed + pillow_on_32_bit_map("pinned 32-bit map", path, path)


def check_outputs(inputs, kinds, tmp):
    """Converts every input with --reformat[=kinds] and has each reader read both files.
    Returns failures, matched readings, the new formats written and Pillow's refusals."""
    failed = checked = refusals = 0
    formats = set()
    option = "--reformat" + ("=" + kinds if kinds else "")
    for i, path in enumerate(inputs):
        name = os.path.relpath(path, CORPUS) if path.startswith(CORPUS) else \
            os.path.basename(path)
        name += " " + option
        out = os.path.join(tmp, "out%d.tga" % i)
        if os.path.exists(out):
            os.unlink(out)
        run = subprocess.run([NCONVERT, "-c", "1", option, "-o", out, path],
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
            if reader == "Pillow" and changed and has_32_bit_map(after):
                refused = pillow_on_32_bit_map(name, path, out) == 0
                failed += 0 if refused else 1
                refusals += 1 if refused else 0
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
    return failed, checked, formats, refusals


def main():
    failed = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        failed += check_pinned_32_bit_map(tmp)
        inputs = list(corpus_inputs()) + list(generated_inputs(tmp))
        wanted = {
            "": {(10, 24, 0), (11, 8, 0), (9, 8, 24)},
            WITH_ALPHA_MAP: {(10, 24, 0), (11, 8, 0), (9, 8, 24), (9, 8, 32)},
        }
        for kinds, formats_wanted in wanted.items():
            bad, good, formats, refusals = check_outputs(inputs, kinds, tmp)
            failed += bad
            checked += good
            for missing in sorted(formats_wanted - formats):
                print("FAIL --reformat=%s: no input was written as type %d, %d-bit, map %d" %
                      ((kinds or "(default)",) + missing))
                failed += 1
            for unasked in sorted(formats - formats_wanted):
                print("FAIL --reformat=%s: an input was written as type %d, %d-bit, map %d" %
                      ((kinds or "(default)",) + unasked))
                failed += 1
            print("--reformat=%s: new formats written: %s; Pillow refused %d 32-bit maps as "
                  "expected" % (kinds or "(default)", sorted(formats), refusals))
    print("%d readings matched, %d failed" % (checked, failed))
    return 1 if failed or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
