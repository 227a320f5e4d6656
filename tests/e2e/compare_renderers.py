#!/usr/bin/env python3
"""The same page drawn by the GDI renderer (under wine64, 96 dpi) and by the
PDF writer (rendered by pdftoppm at 96 dpi) must put every text at the same
place within a pixel. Compared by text boxes, not by exact pixels: for each
text run of the page (boxes.txt, in pixels) the ink inside the box is taken
from both pictures, and the shift that best lines up the two (the largest
overlap of their column profiles, and of their row profiles) must be at
most one pixel either way. The glyphs themselves differ a little (Liberation
Sans under wine, Nimbus Sans in poppler: the stand-ins of Arial and
Helvetica); their place must not. The ink bounds are reported as well.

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
        dark = [x for x in range(max(0, x0), min(width, x1))
                if px[row + x * 3] + px[row + x * 3 + 1] + px[row + x * 3 + 2] < 3 * 110]
        # A row dark almost across the region is a rule near the text, not text.
        if len(dark) > 0.9 * (x1 - x0):
            continue
        xs.extend(dark)
        ys.extend([y] * len(dark))
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def profile(image, region, columns):
    """Darkness summed per column (or per row) of the region, rules left out."""
    width, height, px = image
    x0, y0, x1, y1 = region
    out = [0] * ((x1 - x0) if columns else (y1 - y0))
    for y in range(max(0, y0), min(height, y1)):
        row = y * width * 3
        values = [765 - (px[row + x * 3] + px[row + x * 3 + 1] + px[row + x * 3 + 2])
                  for x in range(max(0, x0), min(width, x1))]
        if sum(1 for v in values if v > 765 - 3 * 110) > 0.9 * (x1 - x0):
            continue
        for i, v in enumerate(values):
            if columns:
                out[i] += v
            else:
                out[y - y0] += v
    return out


def best_shift(a, b, reach=4):
    """The shift s (b[i + s] against a[i]) with the largest overlap."""
    def overlap(s):
        return sum(a[i] * b[i + s] for i in range(len(a)) if 0 <= i + s < len(b))
    return max(range(-reach, reach + 1), key=lambda s: (overlap(s), -abs(s)))


def main():
    gdi, pdf = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
    if gdi[:2] != pdf[:2]:
        raise SystemExit(f"page sizes differ: GDI {gdi[:2]}, PDF {pdf[:2]}")
    compared, worst, worst_bounds, failures = 0, 0, 0, []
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
        bounds = max(abs(p - q) for p, q in zip(a, b))
        worst_bounds = max(worst_bounds, bounds)
        dx = best_shift(profile(gdi, region, True), profile(pdf, region, True))
        dy = best_shift(profile(gdi, region, False), profile(pdf, region, False))
        worst = max(worst, abs(dx), abs(dy))
        if abs(dx) > 1 or abs(dy) > 1:
            failures.append(f"{text!r}: PDF ink lies {dx:+d} px across, {dy:+d} px down from GDI ink "
                            f"(GDI bounds {a}, PDF bounds {b})")
    print(f"compared {compared} texts; largest placement difference {worst} px; "
          f"largest difference of ink bounds {worst_bounds} px")
    for f in failures:
        print("  " + f)
    if compared == 0:
        raise SystemExit("no text compared")
    raise SystemExit(1 if failures else 0)


main()
