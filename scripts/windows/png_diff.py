#!/usr/bin/env python3
"""png_diff.py A.png B.png MAX_FRACTION: exits 0 when both PNGs have the same size and at most
MAX_FRACTION of their pixels differ by more than a quarter of the range in any channel from
every pixel of the other picture at most one pixel away. Two font engines hint and smooth
glyph edges differently; a pixel's neighbourhood absorbs that, while a glyph or line in
another place still counts. Plain Python (zlib only): 8-bit greyscale, RGB and RGBA images
as Qt writes them."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: unsupported PNG kind")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    a, b, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
    wa, ha, ca, ra = read_png(a)
    wb, hb, cb, rb = read_png(b)
    if (wa, ha) != (wb, hb):
        print(f"size {wa}x{ha} against {wb}x{hb}")
        return 1
    ch = min(ca, cb, 3)

    def pixel(rows, channels, x, y):
        return rows[y][x * channels:x * channels + ch]

    def close(p, q):
        return all(abs(u - v) <= 64 for u, v in zip(p, q))

    def matched_near(p, rows, channels, x, y):
        for ny in range(max(0, y - 1), min(ha, y + 2)):
            for nx in range(max(0, x - 1), min(wa, x + 2)):
                if close(p, pixel(rows, channels, nx, ny)):
                    return True
        return False

    differ = 0
    for y in range(ha):
        la, lb = ra[y], rb[y]
        for x in range(wa):
            pa, pb = la[x * ca:x * ca + ch], lb[x * cb:x * cb + ch]
            if close(pa, pb):
                continue
            if not matched_near(pa, rb, cb, x, y) or not matched_near(pb, ra, ca, x, y):
                differ += 1
    fraction = differ / (wa * ha)
    if fraction > limit:
        print(f"{differ} of {wa * ha} pixels differ ({fraction:.2%})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
