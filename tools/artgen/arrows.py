#!/usr/bin/env python3
"""Arrow art of the battlefield: the flying arrow (pointing +x, its head at the right), the arrow
stuck in a body (shaft and fletching only, the point of entry at the right edge) and the aim mark.
Writes data/art/battle/arrow*.svg. Standard library only; run from the repository root."""
import os

OUT = os.path.join("data", "art", "battle")
INK = "#3b2f22"
SHAFT = "#b08a55"
HEAD = "#8e9296"
FLETCH = "#e8e1cf"
FLETCH_DARK = "#b9412f"


def write(name, body, w, h):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


def fletching(x0, cy):
    # Two vanes, a light one above and a red-banded one below, cut at a slant.
    return (f'<path d="M{x0},{cy - 1} L{x0 + 8},{cy - 8} L{x0 + 26},{cy - 8} L{x0 + 22},{cy - 1}Z" '
            f'fill="{FLETCH}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>\n'
            f'<path d="M{x0},{cy + 1} L{x0 + 8},{cy + 8} L{x0 + 26},{cy + 8} L{x0 + 22},{cy + 1}Z" '
            f'fill="{FLETCH_DARK}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>\n'
            f'<rect x="{x0 + 12}" y="{cy - 8}" width="3" height="16" fill="{INK}" opacity="0.35"/>\n')


def flying():
    w, h = 124, 18
    cy = h / 2
    b = [f'<rect x="3" y="{cy - 1.6}" width="100" height="3.2" rx="1.2" fill="{SHAFT}" stroke="{INK}" stroke-width="0.9"/>\n',
         fletching(2, cy),
         # Nock at the tail, the head at the right.
         f'<rect x="0.5" y="{cy - 2.4}" width="3" height="4.8" rx="1" fill="{INK}"/>\n',
         f'<path d="M101,{cy - 6} L123,{cy} L101,{cy + 6} L105,{cy}Z" fill="{HEAD}" stroke="{INK}" '
         f'stroke-width="1.2" stroke-linejoin="round"/>\n']
    write("arrow", "".join(b), w, h)


def stuck():
    w, h = 80, 18
    cy = h / 2
    b = [f'<rect x="3" y="{cy - 1.6}" width="77" height="3.2" rx="1.2" fill="{SHAFT}" stroke="{INK}" stroke-width="0.9"/>\n',
         fletching(2, cy),
         f'<rect x="0.5" y="{cy - 2.4}" width="3" height="4.8" rx="1" fill="{INK}"/>\n',
         # A little dark where it went in.
         f'<ellipse cx="78" cy="{cy}" rx="3" ry="3.2" fill="#5a1d16" opacity="0.7"/>\n']
    write("arrow_stuck", "".join(b), w, h)


def mark():
    write("arrow_mark", '<circle cx="16" cy="16" r="11" fill="none" stroke="#d8342a" stroke-width="4"/>\n'
          '<circle cx="16" cy="16" r="3.5" fill="#d8342a"/>\n', 32, 32)


if __name__ == "__main__":
    flying()
    stuck()
    mark()
