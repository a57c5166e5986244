"""The players' emblems: one simple shape per player (lion, tower, star, moon, tree), parchment with
an ink outline so it reads on every player colour. Each emblem is written once per place it is
drawn, in that place's own canvas, so the game lays it over the tinted art without offsets:

    data/art/emblems/<emblem>/alone_flag.svg, alone_shield.svg, lord_flag.svg, lord_shield.svg
        (the 100 x 110 canvas of data/art/army/*; over the flag cloth and the shield)
    data/art/emblems/<emblem>/bar.svg   (the canvas of data/art/ui/flag.svg, the status bar flag)

    python3 tools/artgen/emblems.py
"""
import math
import os

from common import ART, INK, PARCH

# Where each emblem goes: canvas size, centre of the emblem and its size (SVG units), line width.
PLACES = {
    "alone_flag": ((100, 110), (29.5, 22.0), 17.0, 1.1),
    "lord_flag": ((100, 110), (24.5, 21.0), 17.0, 1.1),
    "alone_shield": ((100, 110), (32.0, 77.0), 14.0, 0.9),
    "lord_shield": ((100, 110), (34.0, 69.0), 15.0, 1.0),
    "bar": ((100, 110), (50.0, 45.0), 48.0, 3.0),
}


def circle_points(cx, cy, r, a0=0.0, a1=360.0, n=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def star_points(cx, cy, outer, inner, spikes, turn=-90.0):
    pts = []
    for i in range(2 * spikes):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + 180.0 * i / spikes)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def crescent():
    # The outer disc less a disc shifted up and right, outlined as one polygon.
    (cx, cy, r), (ix, iy, ir) = (48, 52, 42), (64, 40, 36)
    inside = lambda x, y, c: (x - c[0]) ** 2 + (y - c[1]) ** 2 < c[2] ** 2
    outer = [p for p in circle_points(cx, cy, r, 0, 360, 180) if not inside(*p, (ix, iy, ir))]
    inner = [p for p in circle_points(ix, iy, ir, 0, 360, 180) if inside(*p, (cx, cy, r))]
    # Start both arcs at the tip nearest the top and walk them in opposite senses.
    def from_gap(pts):
        gaps = [math.dist(pts[i], pts[i - 1]) for i in range(len(pts))]
        k = max(range(len(pts)), key=lambda i: gaps[i])
        return pts[k:] + pts[:k]
    outer, inner = from_gap(outer), from_gap(inner)
    return outer + inner[::-1]


# Every emblem in a 100 x 100 frame, y down: filled shapes (points, fill) then ink details.
def lion():
    mane = (star_points(50, 50, 48, 37, 14), PARCH)
    face = (circle_points(50, 53, 27), PARCH)
    ears = [(circle_points(x, 30, 8), PARCH) for x in (33, 67)]
    nose = ([(43, 58), (57, 58), (50, 67)], INK)
    eyes = [(circle_points(x, 47, 4), INK) for x in (40, 60)]
    mouth = ([(50, 66), (50, 72), (44, 76), (45, 73), (50, 70), (55, 73), (56, 76), (50, 72)], INK)
    return [mane] + ears + [face, nose, mouth] + eyes


def tower():
    body = [(22, 10), (34, 10), (34, 22), (44, 22), (44, 10), (56, 10), (56, 22), (66, 22), (66, 10),
            (78, 10), (78, 36), (72, 36), (72, 92), (28, 92), (28, 36), (22, 36)]
    door = [(41, 92), (41, 70)] + circle_points(50, 70, 9, 180, 360, 8)[1:-1] + [(59, 70), (59, 92)]
    window = [(46, 44), (54, 44), (54, 56), (46, 56)]
    return [(body, PARCH), (door, INK), (window, INK)]


def star():
    return [(star_points(50, 53, 48, 20, 5), PARCH)]


def moon():
    return [(crescent(), PARCH)]


def tree():
    crown = circle_points(50, 38, 32)
    trunk = [(43, 62), (57, 62), (60, 94), (40, 94)]
    return [(trunk, PARCH), (crown, PARCH)]


EMBLEMS = {"lion": lion, "tower": tower, "star": star, "moon": moon, "tree": tree}


def place(points, centre, size):
    s = size / 100.0
    return [(centre[0] + (x - 50) * s, centre[1] + (y - 50) * s) for x, y in points]


def path(points):
    return "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + "Z"


def svg(emblem, where):
    (w, h), centre, size, line = PLACES[where]
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">']
    for points, fill in EMBLEMS[emblem]():
        d = path(place(points, centre, size))
        if fill == INK:
            out.append(f'<path d="{d}" fill="{INK}"/>')
        else:
            out.append(f'<path d="{d}" fill="{fill}" stroke="{INK}" stroke-width="{line}" '
                       'stroke-linejoin="round"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    for emblem in EMBLEMS:
        folder = os.path.join(ART, "emblems", emblem)
        os.makedirs(folder, exist_ok=True)
        for where in PLACES:
            with open(os.path.join(folder, where + ".svg"), "w", encoding="utf-8") as f:
                f.write(svg(emblem, where))


if __name__ == "__main__":
    main()
