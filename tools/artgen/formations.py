#!/usr/bin/env python3
"""Formation markers of the battlefield, shown over every member of a formation: the square (a
square plate, two shields in front of two bows), the phalanx (a tall shield plate with a column of
four spear points) and the flank strike (a round plate with two horse-head chevrons closing in from
above and below). Each has its own outline and its own colour, so the three read apart at phone
size even without colour. Writes data/art/battle/formation_{square,phalanx,flank}.svg.
Standard library only; run from the repository root."""
import os

OUT = os.path.join("data", "art", "battle")
INK = "#2b2118"
PARCHMENT = "#f4ead0"
SQUARE = "#2f6fb5"    # blue plate
PHALANX = "#b5402f"   # red plate
FLANK = "#3c8a3a"     # green plate
STEEL = "#d9dde2"
WOOD = "#9a6b3a"
SIZE = 64


def write(name, body):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
                f'viewBox="0 0 {SIZE} {SIZE}">\n')
        f.write(body)
        f.write("</svg>\n")


def shield(cx, cy, r, fill):
    # A small heater shield, point down.
    return (f'<path d="M{cx - r},{cy - r} L{cx + r},{cy - r} L{cx + r},{cy + r * 0.2} '
            f'Q{cx + r},{cy + r * 0.9} {cx},{cy + r * 1.3} Q{cx - r},{cy + r * 0.9} {cx - r},{cy + r * 0.2}Z" '
            f'fill="{fill}" stroke="{INK}" stroke-width="2.2" stroke-linejoin="round"/>\n')


def bow(cx, cy, r):
    # A bow drawn upright with its string.
    return (f'<path d="M{cx - r * 0.35},{cy - r} Q{cx + r * 0.9},{cy} {cx - r * 0.35},{cy + r}" fill="none" '
            f'stroke="{INK}" stroke-width="3.4" stroke-linecap="round"/>\n'
            f'<path d="M{cx - r * 0.35},{cy - r} Q{cx + r * 0.9},{cy} {cx - r * 0.35},{cy + r}" fill="none" '
            f'stroke="{WOOD}" stroke-width="1.6" stroke-linecap="round"/>\n'
            f'<line x1="{cx - r * 0.35}" y1="{cy - r}" x2="{cx - r * 0.35}" y2="{cy + r}" stroke="{PARCHMENT}" '
            f'stroke-width="1.2"/>\n')


def square():
    b = [f'<rect x="4" y="4" width="56" height="56" rx="7" fill="{SQUARE}" stroke="{INK}" stroke-width="4"/>\n',
         f'<rect x="11" y="11" width="42" height="42" rx="3" fill="{PARCHMENT}" stroke="{INK}" stroke-width="2"/>\n',
         # Archers behind (top), shields in front (bottom): the square's two ranks.
         bow(23, 22, 8), bow(41, 22, 8),
         shield(23, 39, 7, STEEL), shield(41, 39, 7, STEEL)]
    write("formation_square", "".join(b))


def phalanx():
    b = [f'<path d="M6,4 L58,4 L58,30 Q58,50 32,61 Q6,50 6,30Z" fill="{PHALANX}" stroke="{INK}" '
         f'stroke-width="4" stroke-linejoin="round"/>\n']
    # Four spear points side by side, the column seen from its front.
    for i, x in enumerate((17, 27, 37, 47)):
        b.append(f'<line x1="{x}" y1="22" x2="{x}" y2="{50 - abs(i - 1.5) * 4}" stroke="{INK}" stroke-width="4.6" '
                 f'stroke-linecap="round"/>\n')
        b.append(f'<line x1="{x}" y1="22" x2="{x}" y2="{50 - abs(i - 1.5) * 4}" stroke="{WOOD}" stroke-width="2.2" '
                 f'stroke-linecap="round"/>\n')
        b.append(f'<path d="M{x},9 L{x + 4.5},22 L{x},25 L{x - 4.5},22Z" fill="{STEEL}" stroke="{INK}" '
                 f'stroke-width="1.8" stroke-linejoin="round"/>\n')
    write("formation_phalanx", "".join(b))


def flank():
    b = [f'<circle cx="32" cy="32" r="28" fill="{FLANK}" stroke="{INK}" stroke-width="4"/>\n',
         f'<circle cx="32" cy="32" r="20" fill="{PARCHMENT}" stroke="{INK}" stroke-width="2"/>\n']
    # Two chevrons closing in on the centre from the top and the bottom edge rows.
    for sgn in (-1, 1):
        tip = 32 + sgn * 4
        back = 32 + sgn * 16
        b.append(f'<path d="M18,{back} L32,{tip} L46,{back}" fill="none" stroke="{INK}" stroke-width="8" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>\n')
        b.append(f'<path d="M18,{back} L32,{tip} L46,{back}" fill="none" stroke="{FLANK}" stroke-width="3.6" '
                 f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    write("formation_flank", "".join(b))


if __name__ == "__main__":
    square()
    phalanx()
    flank()
