#!/usr/bin/python3
"""Finds a picture in a screenshot pixel for pixel: every opaque pixel of the picture equal, the
clear ones (where the panel shows through) not looked at. Usage:
  find_picture.py SHOT.ppm PICTURE.png X Y W H
searches the rectangle of the binary PPM screenshot; prints "X Y" of the picture's upper left
corner and exits 0, or prints the nearest miss (the fewest differing pixels) and exits 1.
"""
import subprocess
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit("%s is not a binary PPM with 8-bit samples" % path)
    return int(fields[1]), int(fields[2]), data[at + 1:]


def read_rgba(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True).stdout
    return int(size[0]), int(size[1]), raw


def main():
    shot, picture = sys.argv[1], sys.argv[2]
    x0, y0, w, h = (int(v) for v in sys.argv[3:7])
    sw, sh, rgb = read_ppm(shot)
    pw, ph, rgba = read_rgba(picture)
    opaque = [(x, y, rgba[4 * (y * pw + x):4 * (y * pw + x) + 3]) for y in range(ph)
              for x in range(pw) if rgba[4 * (y * pw + x) + 3] == 255]
    best = None
    for top in range(max(y0, 0), min(y0 + h, sh) - ph + 1):
        for left in range(max(x0, 0), min(x0 + w, sw) - pw + 1):
            wrong = 0
            for x, y, want in opaque:
                at = 3 * ((top + y) * sw + left + x)
                if rgb[at:at + 3] != want:
                    wrong += 1
                    if best is not None and wrong >= best[0]:
                        break
            if best is None or wrong < best[0]:
                best = (wrong, left, top)
            if wrong == 0:
                print(left, top)
                return 0
    print("no match; nearest at %s %s with %s of %d pixels off" %
          (best[1], best[2], best[0], len(opaque)) if best else "no match: the area is too small")
    return 1


if __name__ == "__main__":
    sys.exit(main())
