"""Searches the five player colours: each stays near its named hue (red, blue, green, gold, purple)
and every pair stays at least TARGET apart (CIEDE2000) in normal vision and under the
three simulated dichromacies, changing the start colours as little as it can. Prints the palette; the chosen one is committed in
data/campaign.json and checked by tests/extras/palette_test.py.

    python3 tools/artgen/palette.py [seed]
"""
import math
import random
import sys

from colour_vision import VISIONS, ciede2000, lab_of, parse_hex

START = ["#c0483c", "#3f6fb0", "#4f8f45", "#d3a637", "#7d519c"]
HUE_SLACK = 28      # degrees of CIELAB hue each colour may wander from its start
MIN_CHROMA = 35
L_RANGE = (28, 82)


def lch(rgb):
    L, a, b = lab_of(rgb)
    return L, math.hypot(a, b), math.degrees(math.atan2(b, a)) % 360


def allowed(rgb, hue0):
    L, c, h = lch(rgb)
    dh = abs((h - hue0 + 180) % 360 - 180)
    return dh <= HUE_SLACK and c >= MIN_CHROMA and L_RANGE[0] <= L <= L_RANGE[1]


TARGET = 22         # smallest pairwise difference sought (the test asks for 20)


def smallest(cols):
    labs = {v: [lab_of(c, v) for c in cols] for v in VISIONS}
    return min(ciede2000(l[i], l[j]) for l in labs.values() for i in range(5) for j in range(i + 1, 5))


def score(cols, start):
    """Reaching TARGET first; then the palette closest to the start colours, so the map keeps its look."""
    drift = sum(ciede2000(lab_of(a), lab_of(b)) for a, b in zip(cols, start))
    return min(smallest(cols), TARGET) * 100 - drift


def main():
    rnd = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    cols = [parse_hex(h) for h in START]
    hues = [lch(c)[2] for c in cols]
    start = list(cols)
    best = score(cols, start)
    step = 0.12
    for it in range(40000):
        k = rnd.randrange(5)
        cand = list(cols)
        cand[k] = tuple(min(1, max(0, x + rnd.gauss(0, step))) for x in cols[k])
        if not allowed(cand[k], hues[k]):
            continue
        s = score(cand, start)
        if s >= best:
            cols, best = cand, s
        if it % 10000 == 9999:
            step *= 0.5
    print(f"smallest difference {smallest(cols):.2f}, drift {TARGET * 100 - best:.1f}")
    print(", ".join("#%02x%02x%02xff" % tuple(round(x * 255) for x in c) for c in cols))


if __name__ == "__main__":
    main()
