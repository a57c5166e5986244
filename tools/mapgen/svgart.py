"""SVG art of the maps: province sprites (normal and outline looks) and the backdrops.

Only what the game's rasteriser draws: paths, plain attributes, linear and radial gradients.
"""
import math
import os

G = None  # geometry module, set lazily to avoid a cycle

INK = "#3b2f22"
SEA_DEEP = "#7e9ea3"
SEA_LIGHT = "#a9c2bf"
PARCHMENT = "#e8d9b5"
LAND_SHADE = "#c9b48a"


def _fmt(v):
    s = f"{v:.1f}"
    return s[:-2] if s.endswith(".0") else s


class Frame:
    """Maps world coordinates (y up) into an SVG canvas covering `rect` (y down)."""

    def __init__(self, rect, scale):
        self.x, self.y, self.w, self.h = rect
        self.s = scale

    def pt(self, p):
        return _fmt((p[0] - self.x) * self.s) + "," + _fmt((self.y + self.h - p[1]) * self.s)

    def path(self, poly, close=True):
        d = "M" + " L".join(self.pt(p) for p in poly)
        return d + ("Z" if close else "")

    def header(self):
        W, H = _fmt(self.w * self.s), _fmt(self.h * self.s)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n')


def write_province(folder, ident, rect, poly, center, scale):
    f = Frame(rect, scale)
    d = f.path(poly)
    cx, cy = f.pt(center).split(",")
    reach = max(math.dist(center, p) for p in poly) * scale
    normal = (f.header() +
              '<defs>\n'
              f'<radialGradient id="shade" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cy}" r="{_fmt(reach)}">\n'
              '<stop offset="0" stop-color="#ffffff"/>\n'
              '<stop offset="0.55" stop-color="#f7f7f7"/>\n'
              '<stop offset="0.85" stop-color="#e6e6e6"/>\n'
              '<stop offset="1" stop-color="#cfcfcf"/>\n'
              '</radialGradient>\n'
              '</defs>\n'
              f'<path d="{d}" fill="url(#shade)" stroke="#8c8c8c" stroke-width="5" stroke-linejoin="round"/>\n'
              '</svg>\n')
    outline = (f.header() +
               f'<path d="{d}" fill="#ffffff" fill-opacity="0.28" stroke="{INK}" stroke-opacity="0.55" '
               'stroke-width="26" stroke-linejoin="round"/>\n'
               f'<path d="{d}" fill="none" stroke="#fff7d6" stroke-width="14" stroke-linejoin="round"/>\n'
               '</svg>\n')
    with open(os.path.join(folder, ident + ".svg"), "w") as fh:
        fh.write(normal)
    with open(os.path.join(folder, ident + ".outline.svg"), "w") as fh:
        fh.write(outline)


def _compass(cx, cy, r):
    """Eight-pointed compass rose around (cx, cy) in canvas units."""
    parts = [f'<circle cx="{_fmt(cx)}" cy="{_fmt(cy)}" r="{_fmt(r * 1.08)}" fill="none" stroke="{INK}" '
             f'stroke-width="{_fmt(r * 0.03)}" stroke-opacity="0.7"/>',
             f'<circle cx="{_fmt(cx)}" cy="{_fmt(cy)}" r="{_fmt(r * 0.95)}" fill="none" stroke="{INK}" '
             f'stroke-width="{_fmt(r * 0.015)}" stroke-opacity="0.6"/>']
    for k in range(8):
        a = k * math.pi / 4
        long = k % 2 == 0
        L = r * (1.0 if long else 0.62)
        w = r * (0.16 if long else 0.11)
        tip = (cx + L * math.sin(a), cy - L * math.cos(a))
        left = (cx + w * math.sin(a - math.pi / 2), cy - w * math.cos(a - math.pi / 2))
        right = (cx + w * math.sin(a + math.pi / 2), cy - w * math.cos(a + math.pi / 2))
        c = (cx, cy)
        dark = "#5a4630" if long else "#7d6a4e"
        parts.append(f'<path d="M{_fmt(c[0])},{_fmt(c[1])} L{_fmt(tip[0])},{_fmt(tip[1])} '
                     f'L{_fmt(left[0])},{_fmt(left[1])}Z" fill="{dark}"/>')
        parts.append(f'<path d="M{_fmt(c[0])},{_fmt(c[1])} L{_fmt(tip[0])},{_fmt(tip[1])} '
                     f'L{_fmt(right[0])},{_fmt(right[1])}Z" fill="#efe3c4" stroke="{dark}" '
                     f'stroke-width="{_fmt(r * 0.015)}"/>')
    # North marker: a small fleur-like lozenge beyond the north tip.
    n = (cx, cy - r * 1.22)
    parts.append(f'<path d="M{_fmt(n[0])},{_fmt(n[1] - r * 0.12)} L{_fmt(n[0] + r * 0.07)},{_fmt(n[1])} '
                 f'L{_fmt(n[0])},{_fmt(n[1] + r * 0.12)} L{_fmt(n[0] - r * 0.07)},{_fmt(n[1])}Z" fill="#8e2a1f"/>')
    parts.append(f'<circle cx="{_fmt(cx)}" cy="{_fmt(cy)}" r="{_fmt(r * 0.07)}" fill="{INK}"/>')
    return "\n".join(parts)


def _ship(x, y, s):
    """A small cog with a square sail, x/y the keel centre in canvas units."""
    return (f'<g stroke="{INK}" stroke-width="{_fmt(s * 0.04)}" stroke-linejoin="round" stroke-opacity="0.8">\n'
            f'<path d="M{_fmt(x - s)},{_fmt(y - s * 0.3)} L{_fmt(x + s)},{_fmt(y - s * 0.3)} '
            f'L{_fmt(x + s * 0.7)},{_fmt(y + s * 0.1)} L{_fmt(x - s * 0.7)},{_fmt(y + s * 0.1)}Z" fill="#8a6a45"/>\n'
            f'<path d="M{_fmt(x)},{_fmt(y - s * 0.3)} L{_fmt(x)},{_fmt(y - s * 1.5)}" fill="none"/>\n'
            f'<path d="M{_fmt(x - s * 0.55)},{_fmt(y - s * 1.35)} Q{_fmt(x)},{_fmt(y - s * 1.2)} '
            f'{_fmt(x + s * 0.55)},{_fmt(y - s * 1.35)} L{_fmt(x + s * 0.5)},{_fmt(y - s * 0.5)} '
            f'Q{_fmt(x)},{_fmt(y - s * 0.62)} {_fmt(x - s * 0.5)},{_fmt(y - s * 0.5)}Z" fill="#efe3c4"/>\n'
            f'<path d="M{_fmt(x)},{_fmt(y - s * 1.5)} L{_fmt(x + s * 0.35)},{_fmt(y - s * 1.6)} '
            f'L{_fmt(x)},{_fmt(y - s * 1.68)}Z" fill="#8e2a1f"/>\n'
            '</g>')


def write_backdrop(path, box, loops, polys, scale, rng):
    global G
    if G is None:
        import geometry
        G = geometry
    x0, y0, x1, y1 = box
    f = Frame((x0, y0, x1 - x0, y1 - y0), scale)
    W, H = (x1 - x0) * scale, (y1 - y0) * scale
    land = " ".join(f.path(lp) for lp in loops)
    out = [f.header(),
           '<defs>\n'
           f'<linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">\n'
           f'<stop offset="0" stop-color="{SEA_LIGHT}"/>\n<stop offset="1" stop-color="{SEA_DEEP}"/>\n'
           '</linearGradient>\n'
           f'<radialGradient id="vignette" gradientUnits="userSpaceOnUse" cx="{_fmt(W / 2)}" cy="{_fmt(H / 2)}" '
           f'r="{_fmt(max(W, H) * 0.62)}">\n'
           '<stop offset="0.6" stop-color="#20303a" stop-opacity="0"/>\n'
           '<stop offset="1" stop-color="#20303a" stop-opacity="0.35"/>\n'
           '</radialGradient>\n'
           '</defs>',
           f'<rect x="0" y="0" width="{_fmt(W)}" height="{_fmt(H)}" fill="url(#sea)"/>']

    # Waves: little double arcs scattered over open water.
    def near_land(p, margin):
        return any(G.point_in_polygon(p, poly) or G.boundary_dist(p, poly) < margin for poly in polys
                   if G.boundary_dist(p, poly) < margin + 8 or G.point_in_polygon(p, poly))
    waves = []
    tries = 0
    count = int((x1 - x0) * (y1 - y0) / 7)
    while len(waves) < count and tries < count * 20:
        tries += 1
        p = (rng.uniform(x0 + 0.6, x1 - 0.6), rng.uniform(y0 + 0.6, y1 - 0.6))
        if near_land(p, 0.9) or any(math.dist(p, q) < 1.6 for q in waves):
            continue
        waves.append(p)
    wave_d = []
    for p in waves:
        sx, sy = [float(v) for v in f.pt(p).split(",")]
        w = scale * rng.uniform(0.35, 0.55)
        wave_d.append(f"M{_fmt(sx - w)},{_fmt(sy)} q{_fmt(w / 2)},{_fmt(-w * 0.45)} {_fmt(w)},0 "
                      f"q{_fmt(w / 2)},{_fmt(-w * 0.45)} {_fmt(w)},0")
    out.append(f'<path d="{" ".join(wave_d)}" fill="none" stroke="#eef3ee" stroke-opacity="0.7" '
               f'stroke-width="{_fmt(scale * 0.05)}" stroke-linecap="round"/>')

    # Coast: shallow-water ripples, a soft shadow, then the land's own fill under the provinces.
    for width, op in ((1.9, 0.10), (1.3, 0.14), (0.8, 0.20)):
        out.append(f'<path d="{land}" fill="none" stroke="#e9efe4" stroke-opacity="{op}" '
                   f'stroke-width="{_fmt(width * scale)}" stroke-linejoin="round"/>')
    out.append(f'<path d="{land}" fill="none" stroke="{INK}" stroke-opacity="0.35" '
               f'stroke-width="{_fmt(0.42 * scale)}" stroke-linejoin="round"/>')
    out.append(f'<g transform="translate({_fmt(0.18 * scale)},{_fmt(0.22 * scale)})">'
               f'<path d="{land}" fill="#2e3a3a" fill-opacity="0.35"/></g>')
    out.append(f'<path d="{land}" fill="{LAND_SHADE}" stroke="{INK}" stroke-width="{_fmt(0.09 * scale)}" '
               'stroke-linejoin="round"/>')

    # Compass rose and a ship in the emptiest stretches of sea.
    def emptiness(p):
        return min(G.boundary_dist(p, poly) if not G.point_in_polygon(p, poly) else -1 for poly in polys)
    spots = [(x0 + dx * (x1 - x0), y0 + dy * (y1 - y0)) for dx in (0.09, 0.15, 0.85, 0.91)
             for dy in (0.17, 0.24, 0.76, 0.83)]
    spots.sort(key=lambda p: -emptiness(p))
    rose = spots[0]
    rx, ry = [float(v) for v in f.pt(rose).split(",")]
    room = min(emptiness(rose) * 0.8, 2.2)
    if room > 0.6:
        out.append(_compass(rx, ry, room * scale * 0.85))
    ship_spots = [p for p in spots[1:] if math.dist(p, rose) > 8]
    if ship_spots and emptiness(ship_spots[0]) > 1.0:
        sx, sy = [float(v) for v in f.pt(ship_spots[0]).split(",")]
        out.append(_ship(sx, sy, scale * 0.55))

    # Frame: a double ink rule inside the edge and a darkened rim.
    out.append(f'<rect x="0" y="0" width="{_fmt(W)}" height="{_fmt(H)}" fill="url(#vignette)"/>')
    m1, m2 = 0.25 * scale, 0.4 * scale
    out.append(f'<rect x="{_fmt(m1)}" y="{_fmt(m1)}" width="{_fmt(W - 2 * m1)}" height="{_fmt(H - 2 * m1)}" '
               f'fill="none" stroke="{INK}" stroke-opacity="0.6" stroke-width="{_fmt(0.08 * scale)}"/>')
    out.append(f'<rect x="{_fmt(m2)}" y="{_fmt(m2)}" width="{_fmt(W - 2 * m2)}" height="{_fmt(H - 2 * m2)}" '
               f'fill="none" stroke="{INK}" stroke-opacity="0.45" stroke-width="{_fmt(0.03 * scale)}"/>')
    out.append("</svg>\n")
    with open(path, "w") as fh:
        fh.write("\n".join(out))
