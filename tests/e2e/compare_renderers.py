#!/usr/bin/env python3
"""The same page drawn by the GDI renderer (under wine64, 96 dpi) and by the
PDF writer (rendered by pdftoppm at 96 dpi) must put every text at the same
place within a pixel. Compared by text boxes, not by exact pixels: for each
text run of the page (boxes.txt, in pixels) the ink of each picture inside
the box is bounded, and the two bounds must agree within one pixel on every
side.

    compare_renderers.py gdi.ppm pdf.ppm boxes.txt
"""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6":
        raise SystemExit(f"{path}: not a binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def ink_box(image, x0, y0, x1, y1):
    width, height, px = image
    xs, ys = [], []
    for y in range(max(0, y0), min(height, y1)):
        row = y * width * 3
        for x in range(max(0, x0), min(width, x1)):
            i = row + x * 3
            if px[i] + px[i + 1] + px[i + 2] < 3 * 110:  # dark: the glyphs, not the grey boxes
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def main():
    gdi, pdf = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
    if gdi[:2] != pdf[:2]:
        raise SystemExit(f"page sizes differ: GDI {gdi[:2]}, PDF {pdf[:2]}")
    compared, worst, failures = 0, 0, []
    for line in open(sys.argv[3], encoding="utf-8"):
        numbers, text = line.rstrip("\n").split("\t", 1)
        left, top, right, bottom, _baseline = (float(v) for v in numbers.split())
        # The box, with room for italic overhang and antialiased edges.
        region = (int(left) - 3, int(top) - 1, int(right) + 4, int(bottom) + 2)
        a, b = ink_box(gdi, *region), ink_box(pdf, *region)
        if a is None and b is None:
            continue
        if a is None or b is None:
            failures.append(f"{text!r}: drawn by {'PDF' if a is None else 'GDI'} only")
            continue
        compared += 1
        delta = max(abs(p - q) for p, q in zip(a, b))
        worst = max(worst, delta)
        if delta > 1:
            failures.append(f"{text!r}: GDI ink {a}, PDF ink {b} (off by {delta} px)")
    print(f"compared {compared} texts; largest difference {worst} px")
    for f in failures:
        print("  " + f)
    if compared == 0:
        raise SystemExit("no text compared")
    raise SystemExit(1 if failures else 0)


main()
