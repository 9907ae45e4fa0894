#!/usr/bin/env python3
"""Writes the hand-made regression inputs in this folder (run once; the files are committed).

Each is a small true-colour TGA whose tail once broke the converter; README.md lists what
each one did and the one answer it must now get. Positions in the extension area are the
TGA 2.0 table's: 0 size, 2 author, 43 comments, 367 date, 379 job, 420 job time,
426 software ID, 467 version, 470 key colour, 474 aspect, 478 gamma, 482 colour-correction
offset, 486 postage-stamp offset, 490 scan-line offset, 494 attributes type.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H, PB = 8, 3, 3


def base(ext_size=495, key=0, aspect=(0, 0), gamma=(0, 0), stamp=True, correction=False,
         table=True, developer=False):
    """Returns (bytes, places) for header, raw pixels, tail areas and footer."""
    out = bytearray(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, W, H, 24, 0))
    pixels = bytes((x * 40 + y * 7) & 0xff for y in range(H) for x in range(W * PB))
    row_starts = [len(out) + y * W * PB for y in range(H)]
    out += pixels
    places = {}
    if developer:
        places['field'] = len(out)
        out += bytes(range(1, 21))
        places['dir'] = len(out)
        out += struct.pack('<HHII', 1, 7, places['field'], 20)
    if stamp:
        places['stamp'] = len(out)
        out += bytes([2, 1]) + bytes(range(0x50, 0x50 + 2 * PB))
    if correction:
        places['correction'] = len(out)
        out += bytes((i * 13) & 0xff for i in range(2048))
    ext = places['ext'] = len(out)
    area = bytearray(495)
    struct.pack_into('<H', area, 0, ext_size)
    area[2:2 + 12] = b'crasher test'
    area[426:426 + 8] = b'handmade'
    struct.pack_into('<I', area, 470, key)
    struct.pack_into('<HH', area, 474, *aspect)
    struct.pack_into('<HH', area, 478, *gamma)
    struct.pack_into('<I', area, 482, places.get('correction', 0))
    struct.pack_into('<I', area, 486, places.get('stamp', 0))
    out += area
    if table:
        places['table'] = len(out)
        struct.pack_into('<I', out, ext + 490, places['table'])
        for r in row_starts:
            out += struct.pack('<I', r)
    out += struct.pack('<II', ext, places.get('dir', 0)) + b'TRUEVISION-XFILE.\0'
    return out, places


def table_onto(target_of, **kw):
    data, p = base(**kw)
    struct.pack_into('<I', data, p['ext'] + 490, target_of(p))
    return data


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


write('key-colour-aspect-gamma.tga',
      base(key=0x11223344, aspect=(4, 3), gamma=(22, 10), correction=True)[0])
write('extension-size-494.tga', base(ext_size=494, correction=True)[0])
write('extension-size-0.tga', base(ext_size=0, correction=True)[0])
write('scan-lines-onto-extension-fields.tga', table_onto(lambda p: p['ext'] + 2))
write('scan-lines-onto-own-offsets.tga', table_onto(lambda p: p['ext'] + 482))
write('scan-lines-onto-stamp.tga', table_onto(lambda p: p['stamp']))
write('scan-lines-onto-colour-correction.tga',
      table_onto(lambda p: p['correction'] + 64, correction=True))
write('scan-lines-onto-developer-field.tga',
      table_onto(lambda p: p['field'], developer=True))
