#!/usr/bin/env python3
"""Battlefield art: the four backdrops (by a province's kind: fields, forest, highland, shore), the ring under a unit, the health
bar, the hit spark, the death dust, the lord and formation markers and the battle panels.
Writes data/art/battle/*.svg. Standard library only; run from the repository root."""
import math
import os
import random

OUT = os.path.join("data", "art", "battle")
INK = "#3b2f22"

# Backdrop frame: 2400 x 1000 units drawn at 39.7 x 16.55 map units, centred 0.6 below the
# camera's centre; the five rows' foot lines fall at these heights (see data/battle/field.json).
W, H = 2400, 1000
ROW_Y = [795, 675, 554, 433, 312]  # rows 0..4, bottom to top
HORIZON = 215


def write(name, body, w, h):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


def hills(rng, base, amp, color, step=120):
    pts = [(0, H)]
    x = 0
    while x <= W + step:
        pts.append((x, base - amp * (0.5 + 0.5 * math.sin(x / 310.0 + rng.random())) - rng.random() * amp * 0.3))
        x += step
    pts.append((W, H))
    d = "M" + " L".join(f"{px:.0f},{py:.0f}" for px, py in pts) + "Z"
    return f'<path d="{d}" fill="{color}"/>\n'


def backdrop(name, sky_top, sky_low, far, near, ground, path, tuft, seed, extra=""):
    rng = random.Random(seed)
    b = ["<defs>",
         f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{sky_top}"/>'
         f'<stop offset="1" stop-color="{sky_low}"/></linearGradient>',
         f'<linearGradient id="ground" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{ground[0]}"/>'
         f'<stop offset="1" stop-color="{ground[1]}"/></linearGradient>',
         "</defs>\n"]
    b.append(f'<rect width="{W}" height="{H}" fill="url(#sky)"/>\n')
    b.append(hills(rng, HORIZON - 20, 70, far))
    b.append(hills(rng, HORIZON + 10, 40, near, 90))
    b.append(f'<rect y="{HORIZON + 30}" width="{W}" height="{H - HORIZON - 30}" fill="url(#ground)"/>\n')
    b.append(extra)
    # A trodden lane along every row, a little darker toward the front.
    for i, y in enumerate(ROW_Y):
        h = 34 + 4 * (4 - i)
        b.append(f'<rect x="0" y="{y - h * 0.6:.0f}" width="{W}" height="{h}" rx="{h / 2:.0f}" fill="{path}" '
                 f'opacity="{0.55 + 0.06 * (4 - i):.2f}"/>\n')
    # Tufts of grass and stones between the lanes.
    for _ in range(260):
        x = rng.uniform(0, W)
        y = rng.uniform(HORIZON + 40, H)
        if any(abs(y - ry) < 28 for ry in ROW_Y):
            continue
        s = 0.6 + (y - HORIZON) / (H - HORIZON)
        if rng.random() < 0.8:
            b.append(f'<path d="M{x:.0f},{y:.0f} l{-6 * s:.1f},{-14 * s:.1f} M{x:.0f},{y:.0f} l{1 * s:.1f},{-18 * s:.1f} '
                     f'M{x:.0f},{y:.0f} l{7 * s:.1f},{-13 * s:.1f}" stroke="{tuft}" stroke-width="{2.2 * s:.1f}" '
                     f'stroke-linecap="round"/>\n')
        else:
            b.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{7 * s:.1f}" ry="{4 * s:.1f}" fill="#8d8577" '
                     f'stroke="{INK}" stroke-width="1.2" opacity="0.8"/>\n')
    write(name, "".join(b), W, H)


def trees(seed, color, trunk):
    rng = random.Random(seed)
    out = []
    for _ in range(38):
        x = rng.uniform(0, W)
        y = HORIZON + rng.uniform(10, 45)
        s = rng.uniform(0.7, 1.2)
        out.append(f'<rect x="{x - 4 * s:.0f}" y="{y - 20 * s:.0f}" width="{8 * s:.0f}" height="{22 * s:.0f}" fill="{trunk}"/>')
        out.append(f'<path d="M{x:.0f},{y - 90 * s:.0f} L{x + 28 * s:.0f},{y - 18 * s:.0f} L{x - 28 * s:.0f},{y - 18 * s:.0f}Z" '
                   f'fill="{color}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')
    return "\n".join(out) + "\n"


def main():
    backdrop("field_meadow", "#8fc3e6", "#dcebd9", "#9fb7a0", "#7fa36b", ("#8db35d", "#6d9444"),
             "#b39a6a", "#4f7a32", 1)
    sea = (f'<rect y="{HORIZON - 6}" width="{W}" height="40" fill="#5f8fa8"/>\n'
           f'<path d="M0,{HORIZON + 8} ' + " ".join(f"q30,-8 60,0" for _ in range(W // 60)) +
           f'" fill="none" stroke="#cfe3ea" stroke-width="3" opacity="0.7"/>\n')
    backdrop("field_shore", "#a9d2ea", "#e4f0f2", "#a9bcc4", "#93a9a6", ("#cdbf8a", "#b3a26c"),
             "#a08a5a", "#7d8a48", 2, sea)
    backdrop("field_forest", "#9cc1d6", "#d7e4dc", "#6f8f74", "#557a55", ("#6f9a4e", "#557c39"),
             "#8f7a54", "#3d6428", 3, trees(7, "#3f6b3a", "#5a4630"))
    backdrop("field_hills", "#b7c9d8", "#e8eef0", "#a3adb3", "#8c9a8a", ("#a7ad84", "#8a8f68"),
             "#9b8b6c", "#6b7350", 4)

    write("under_ring", '<ellipse cx="64" cy="20" rx="60" ry="16" fill="#ffffff" fill-opacity="0.55" '
          'stroke="#ffffff" stroke-width="5"/>\n<ellipse cx="64" cy="20" rx="44" ry="10" fill="#000000" '
          'fill-opacity="0.18"/>\n', 128, 40)
    write("bar", '<rect width="64" height="8" fill="#ffffff"/>\n', 64, 8)
    write("bar_back", f'<rect x="1" y="1" width="62" height="10" rx="2" fill="#2a211a" stroke="{INK}" '
          'stroke-width="2"/>\n', 64, 12)
    rays = "".join(
        f'<path d="M64,64 L{64 + 58 * math.cos(a):.1f},{64 + 58 * math.sin(a):.1f}" stroke="#fff3c0" '
        f'stroke-width="{7 if i % 2 else 4}" stroke-linecap="round"/>'
        for i, a in enumerate([k * math.pi / 5 + 0.2 for k in range(10)]))
    write("hit_spark", '<circle cx="64" cy="64" r="26" fill="#ffe27a" fill-opacity="0.85"/>\n' + rays +
          '\n<circle cx="64" cy="64" r="12" fill="#ffffff"/>\n', 128, 128)
    rng = random.Random(9)
    puffs = "".join(
        f'<circle cx="{rng.uniform(30, 98):.0f}" cy="{rng.uniform(50, 100):.0f}" r="{rng.uniform(14, 26):.0f}" '
        f'fill="#b9a98c" fill-opacity="{rng.uniform(0.4, 0.7):.2f}"/>' for _ in range(9))
    write("death_dust", puffs + "\n", 128, 128)
    write("marker_lord", f'<path d="M10,4 L54,4 L54,40 L32,58 L10,40Z" fill="#d8a735" stroke="{INK}" stroke-width="4" '
          f'stroke-linejoin="round"/>\n<path d="M18,16 L24,30 L32,14 L40,30 L46,16 L46,38 L18,38Z" fill="#fff2c4" '
          f'stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>\n', 64, 64)
    write("marker_formation", f'<rect x="6" y="6" width="52" height="52" rx="10" fill="#efe3c4" stroke="{INK}" '
          'stroke-width="4"/>\n<path d="M18,22 h28 M18,32 h28 M18,42 h28" stroke="#5a4630" stroke-width="5" '
          'stroke-linecap="round"/>\n', 64, 64)
    write("panel", f'<rect x="3" y="3" width="394" height="194" rx="18" fill="#efe3c4" stroke="{INK}" '
          'stroke-width="6"/>\n<rect x="14" y="14" width="372" height="172" rx="12" fill="none" stroke="#d8a735" '
          'stroke-width="3"/>\n', 400, 200)
    write("plate", '<rect x="2" y="2" width="484" height="192" rx="22" fill="#2a211a" fill-opacity="0.72" '
          'stroke="#3b2f22" stroke-width="4"/>\n', 488, 196)
    write("button", f'<rect x="3" y="3" width="154" height="74" rx="16" fill="#7a5c3a" stroke="{INK}" '
          'stroke-width="6"/>\n<rect x="10" y="10" width="140" height="30" rx="10" fill="#ffffff" '
          'fill-opacity="0.15"/>\n', 160, 80)


if __name__ == "__main__":
    main()
