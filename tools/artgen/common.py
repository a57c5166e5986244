"""Shared pieces of the art generator: palette, SVG writing and shapes with known bounds.

Only what the game's rasteriser draws: paths with absolute M/L/Q/C/Z commands, circles, ellipses,
rectangles, plain attributes, linear and radial gradients in user space.
"""
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "data", "art")

# The map art's palette (tools/mapgen/icons.py), with a few additions for kit.
INK = "#3b2f22"
SKIN = "#e2b48c"
SKIN_DARK = "#c4916a"
STEEL = "#a3a9ab"
STEEL_LIGHT = "#d7dcdc"
STEEL_DARK = "#6f7679"
CLOTH = "#7a5c3a"
CLOTH_DARK = "#4a3a2a"
LEATHER = "#8d6239"
LEATHER_DARK = "#5e3f22"
WOOD = "#9a6b3d"
WOOD_DARK = "#5a4630"
GOLD = "#d8a735"
GOLD_LIGHT = "#f3d374"
GOLD_DARK = "#9c7420"
PARCH = "#efe3c4"
PARCH_DARK = "#d9c69a"
HORSE = "#8a5a35"
HORSE_DARK = "#5e3c22"
GREY_HORSE = "#d8d2c4"
GREY_HORSE_DARK = "#a59d8c"
RED = "#8e2a1f"
RED_LIGHT = "#b8443a"
BLUE = "#2f4f7a"
BLUE_LIGHT = "#4f74a6"
GREEN = "#4f6b34"
GREEN_DARK = "#34482a"
PURPLE = "#5b3a6e"

_NUM = re.compile(r"-?\d+(?:\.\d+)?")


def fmt(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


def stroke(w=2.0, color=INK):
    return f'stroke="{color}" stroke-width="{fmt(w)}" stroke-linejoin="round" stroke-linecap="round"'


def svg_doc(box, body, defs=""):
    """A document whose canvas is `box` = (x0, y0, x1, y1) of the drawing's own coordinates."""
    x0, y0, x1, y1 = box
    w, h = fmt(x1 - x0), fmt(y1 - y0)
    d = f"<defs>\n{defs}\n</defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{fmt(x0)} {fmt(y0)} {w} {h}">\n{d}{body}\n</svg>\n')


def save(name, text):
    path = os.path.join(ART, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class Shape:
    """A list of SVG elements with the box around every point they name (stroke included)."""

    def __init__(self):
        self.items = []
        self.defs = []
        self.box = None

    def _grow(self, x0, y0, x1, y1):
        if self.box is None:
            self.box = [x0, y0, x1, y1]
        else:
            b = self.box
            self.box = [min(b[0], x0), min(b[1], y0), max(b[2], x1), max(b[3], y1)]

    def path(self, d, fill="none", sw=2.0, color=INK, extra=""):
        nums = [float(n) for n in _NUM.findall(d)]
        xs, ys = nums[0::2], nums[1::2]
        pad = sw / 2 + 0.5
        self._grow(min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)
        st = stroke(sw, color) if sw > 0 else ""
        self.items.append(f'<path d="{d}" fill="{fill}" {st} {extra}'.rstrip() + "/>")
        return self

    def line(self, pts, color, width, extra=""):
        """An open polyline stroked in `color` (no ink rim)."""
        d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)
        return self.path(d, "none", width, color, extra)

    def circle(self, cx, cy, r, fill, sw=2.0, color=INK, extra=""):
        pad = sw / 2 + 0.5
        self._grow(cx - r - pad, cy - r - pad, cx + r + pad, cy + r + pad)
        st = stroke(sw, color) if sw > 0 else ""
        self.items.append(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{fill}" {st} {extra}'.rstrip() + "/>")
        return self

    def ellipse(self, cx, cy, rx, ry, fill, sw=2.0, color=INK, extra=""):
        pad = sw / 2 + 0.5
        self._grow(cx - rx - pad, cy - ry - pad, cx + rx + pad, cy + ry + pad)
        st = stroke(sw, color) if sw > 0 else ""
        self.items.append(f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{fill}" {st} '
                          f'{extra}'.rstrip() + "/>")
        return self

    def rect(self, x, y, w, h, fill, sw=2.0, rx=0, color=INK, extra=""):
        pad = sw / 2 + 0.5
        self._grow(x - pad, y - pad, x + w + pad, y + h + pad)
        st = stroke(sw, color) if sw > 0 else ""
        self.items.append(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(rx)}" '
                          f'fill="{fill}" {st} {extra}'.rstrip() + "/>")
        return self

    def raw(self, text, box=None, defs=None):
        self.items.append(text)
        if box:
            self._grow(*box)
        if defs:
            self.defs.append(defs)
        return self

    def add(self, other):
        self.items += other.items
        self.defs += other.defs
        if other.box:
            self._grow(*other.box)
        return self

    def body(self):
        return "\n".join(self.items)


def union(boxes):
    boxes = [b for b in boxes if b]
    return [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]


def rounded(box, margin=1.0):
    """Outward to whole units, with a margin, so every variant of a part shares a tidy canvas."""
    import math
    return [math.floor(box[0] - margin), math.floor(box[1] - margin), math.ceil(box[2] + margin), math.ceil(box[3] + margin)]


def linear(ident, x1, y1, x2, y2, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return (f'<linearGradient id="{ident}" gradientUnits="userSpaceOnUse" x1="{fmt(x1)}" y1="{fmt(y1)}" '
            f'x2="{fmt(x2)}" y2="{fmt(y2)}">{s}</linearGradient>')


def radial(ident, cx, cy, r, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, a in stops)
    return f'<radialGradient id="{ident}" gradientUnits="userSpaceOnUse" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}">{s}</radialGradient>'
