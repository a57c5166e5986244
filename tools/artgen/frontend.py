#!/usr/bin/env python3
"""Writes the front end's flat art under data/art/frontend/: the main menu's sea and title picture,
its title plate, planks, panels and notice plate, the flag, the three map previews (drawn from the
committed maps and the factions' colours), the loading screen and its bar, the tutorial's four
pictures, the victory and defeat pictures with the figure rows, and the exchange menu's box frame
and arrow plank.

Run by hand from the repository root (after rigs.py and ui.py):  python3 tools/artgen/frontend.py
"""
import json
import math
import os
import random

import preview
from common import (ROOT, INK, STEEL, STEEL_LIGHT, STEEL_DARK, WOOD, WOOD_DARK, GOLD, GOLD_LIGHT, GOLD_DARK,
                    PARCH, PARCH_DARK, RED, RED_LIGHT, BLUE, BLUE_LIGHT, GREEN, GREEN_DARK, fmt, linear, radial, save,
                    stroke, svg_doc)
from ui import GOLD_GRAD, PARCH_GRAD, button, parchment_panel

# The map art's sea and land (tools/mapgen/svgart.py).
SEA_DEEP = "#7e9ea3"
SEA_LIGHT = "#a9c2bf"
SEA_DARK = "#4f6f78"
LAND = "#e8d9b5"
LAND_SHADE = "#c9b48a"
HILL = "#b9b184"
HILL_DARK = "#8f8a62"
TREE = "#6f7f4a"
TREE_DARK = "#4d5a33"
STONE = "#d8cfbd"
STONE_DARK = "#a69c88"
ROOF = "#8e4a32"

with open(os.path.join(ROOT, "data", "campaign.json")) as f:
    FACTIONS = [c[:7] for c in json.load(f)["PlayerColorLibrary"]]


def pts_path(pts, close=True):
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)
    return d + ("Z" if close else "")


# ---------------------------------------------------------------- sea, waves, gulls

def waves(rng, w, h, count, size, avoid=None, colour="#eef3ee", opacity=0.7):
    placed = []
    tries = 0
    while len(placed) < count and tries < count * 30:
        tries += 1
        p = (rng.uniform(size, w - size), rng.uniform(size, h - size))
        if avoid and avoid(p):
            continue
        if any(math.dist(p, q) < size * 2.4 for q in placed):
            continue
        placed.append(p)
    d = []
    for x, y in placed:
        s = size * rng.uniform(0.7, 1.2)
        d.append(f"M{fmt(x - s)},{fmt(y)} Q{fmt(x - s / 2)},{fmt(y - s * 0.45)} {fmt(x)},{fmt(y)} "
                 f"Q{fmt(x + s / 2)},{fmt(y - s * 0.45)} {fmt(x + s)},{fmt(y)}")
    return (f'<path d="{" ".join(d)}" fill="none" stroke="{colour}" stroke-opacity="{opacity}" '
            f'stroke-width="{fmt(size * 0.16)}" stroke-linecap="round"/>')


def gulls(rng, w, h, count, size):
    d = []
    for _ in range(count):
        x, y = rng.uniform(size * 2, w - size * 2), rng.uniform(size * 2, h * 0.6)
        s = size * rng.uniform(0.7, 1.1)
        d.append(f"M{fmt(x - s)},{fmt(y)} Q{fmt(x - s / 2)},{fmt(y - s * 0.5)} {fmt(x)},{fmt(y + s * 0.15)} "
                 f"Q{fmt(x + s / 2)},{fmt(y - s * 0.5)} {fmt(x + s)},{fmt(y)}")
    return f'<path d="{" ".join(d)}" fill="none" {stroke(size * 0.14, "#e9efe4")}/>'


def blob(cx, cy, rx, ry, rng, n=14, wobble=0.18):
    """A rounded land shape: a closed curve through jittered points around an ellipse."""
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        k = 1 + rng.uniform(-wobble, wobble)
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    d = [f"M{fmt((pts[-1][0] + pts[0][0]) / 2)},{fmt((pts[-1][1] + pts[0][1]) / 2)}"]
    for i in range(n):
        p, q = pts[i], pts[(i + 1) % n]
        d.append(f"Q{fmt(p[0])},{fmt(p[1])} {fmt((p[0] + q[0]) / 2)},{fmt((p[1] + q[1]) / 2)}")
    return " ".join(d) + "Z"


def coast(d, width):
    """Land with the map's coast: pale shallows, an ink rim, parchment inside."""
    return (f'<path d="{d}" fill="none" stroke="#c3d4cf" stroke-opacity="0.55" stroke-width="{fmt(width * 5)}"/>\n'
            f'<path d="{d}" fill="none" stroke="#b3c8c3" stroke-opacity="0.7" stroke-width="{fmt(width * 2.6)}"/>\n'
            f'<path d="{d}" fill="url(#land)" {stroke(width)}/>')


LAND_GRAD = linear("land", 0, 0, 0, 1200, [(0, LAND), (1, LAND_SHADE)]).replace('gradientUnits="userSpaceOnUse" ', "")


def menu_back():
    """The sea behind the menu (40 x 12 map units), with land at both ends and waves between."""
    rng = random.Random(11)
    w, h = 4000, 1200
    lands = [blob(900, 1230, 560, 300, rng), blob(3150, 1240, 600, 320, rng), blob(1150, -60, 380, 160, rng),
             blob(2950, -70, 420, 170, rng)]
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#sea)"/>',
            waves(rng, w, h, 90, 34, avoid=lambda p: (p[1] > 860 and (300 < p[0] < 1500 or 2500 < p[0] < 3800)) or
                  (p[1] < 140 and (700 < p[0] < 1600 or 2450 < p[0] < 3450))),
            gulls(rng, w, h, 14, 26)]
    body += [coast(d, 5) for d in lands]
    body.append(f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#vignette)"/>')
    defs = (linear("sea", 0, 0, 0, h, [(0, SEA_LIGHT), (1, SEA_DEEP)]) + LAND_GRAD.replace("1200", str(h)) +
            radial("vignette", w / 2, h / 2, w * 0.55, [(0, "#20303a", 0), (0.7, "#20303a", 0), (1, "#20303a", 0.45)]))
    save("frontend/menu_back", svg_doc((0, 0, w, h), "\n".join(body), defs))


# ---------------------------------------------------------------- the title picture

def tree(x, y, s):
    return (f'<path d="M{fmt(x)},{fmt(y)} L{fmt(x)},{fmt(y - s * 0.5)}" {stroke(s * 0.12, WOOD_DARK)}/>\n'
            f'<path d="M{fmt(x - s * 0.42)},{fmt(y - s * 0.38)} L{fmt(x)},{fmt(y - s * 1.35)} L{fmt(x + s * 0.42)},'
            f'{fmt(y - s * 0.38)}Z" fill="{TREE}" {stroke(s * 0.06)}/>')


def banner(x, y, s, colour, flip=False):
    k = -1 if flip else 1
    return (f'<path d="M{fmt(x)},{fmt(y)} L{fmt(x)},{fmt(y - s)}" {stroke(s * 0.05, WOOD_DARK)}/>\n'
            f'<path d="M{fmt(x)},{fmt(y - s)} L{fmt(x + k * s * 0.55)},{fmt(y - s * 0.92)} L{fmt(x + k * s * 0.45)},'
            f'{fmt(y - s * 0.8)} L{fmt(x + k * s * 0.55)},{fmt(y - s * 0.68)} L{fmt(x)},{fmt(y - s * 0.64)}Z" '
            f'fill="{colour}" {stroke(s * 0.035)}/>')


def tower(x, y, w, h, roof=True, flag=None):
    out = [f'<rect x="{fmt(x - w / 2)}" y="{fmt(y - h)}" width="{fmt(w)}" height="{fmt(h)}" fill="{STONE}" {stroke(4)}/>']
    # battlements or a roof
    if roof:
        out.append(f'<path d="M{fmt(x - w * 0.62)},{fmt(y - h)} L{fmt(x)},{fmt(y - h - w * 0.9)} L{fmt(x + w * 0.62)},'
                   f'{fmt(y - h)}Z" fill="{ROOF}" {stroke(4)}/>')
        top = y - h - w * 0.9
    else:
        n = 3
        cw = w / (2 * n - 1)
        for i in range(n):
            out.append(f'<rect x="{fmt(x - w / 2 + 2 * i * cw)}" y="{fmt(y - h - cw)}" width="{fmt(cw)}" height="{fmt(cw)}" '
                       f'fill="{STONE}" {stroke(3.5)}/>')
        top = y - h - cw
    out.append(f'<rect x="{fmt(x - w * 0.12)}" y="{fmt(y - h * 0.7)}" width="{fmt(w * 0.24)}" height="{fmt(h * 0.16)}" '
               f'rx="{fmt(w * 0.1)}" fill="{INK}"/>')
    out.append(f'<path d="M{fmt(x - w / 2)},{fmt(y - h * 0.4)} L{fmt(x + w / 2)},{fmt(y - h * 0.4)}" '
               f'stroke="{STONE_DARK}" stroke-width="3"/>')
    if flag:
        out.append(banner(x, top, 120, flag))
    return "\n".join(out)


def title_art():
    """The title picture (20 x 7 map units): a gilded frame around a landscape of the marches, a
    castle on its hill in the middle, the five lords' banners, a coast on the left."""
    rng = random.Random(5)
    w, h = 2000, 700
    body = []
    body.append(f'<rect x="8" y="8" width="{w - 16}" height="{h - 16}" rx="60" fill="url(#gold)" {stroke(6)}/>')
    body.append(f'<rect x="34" y="34" width="{w - 68}" height="{h - 68}" rx="42" fill="url(#sky)" {stroke(4)}/>')
    # sea and coast at the left
    body.append(f'<path d="M34,420 L520,420 Q600,470 560,560 L34,560Z" fill="{SEA_LIGHT}"/>')
    body.append(waves(rng, 480, 120, 8, 20).replace('stroke="#eef3ee"', 'stroke="#eef3ee"').replace(
        "<path", '<path transform="translate(40,430)"'))
    # far hills
    body.append(f'<path d="M34,430 Q240,330 460,400 Q700,300 980,380 Q1260,290 1540,370 Q1780,320 {w - 34},380 '
                f'L{w - 34},{h - 34} L34,{h - 34}Z" fill="{HILL}" {stroke(4)}/>')
    # fields in bands
    body.append(f'<path d="M34,520 Q500,470 1000,500 Q1500,530 {w - 34},470 L{w - 34},{h - 34} L34,{h - 34}Z" '
                f'fill="#cfc48f" {stroke(4)}/>')
    body.append(f'<path d="M34,600 Q600,560 1100,590 Q1600,620 {w - 34},580 L{w - 34},{h - 34} L34,{h - 34}Z" '
                f'fill="#b7b27a" {stroke(4)}/>')
    # the castle's hill
    body.append(f'<path d="M640,560 Q760,380 1000,360 Q1240,380 1360,560Z" fill="{HILL}" {stroke(4)}/>')
    # the road up the hill
    body.append(f'<path d="M1000,{h - 34} Q930,600 1010,540 Q1080,480 1000,440" fill="none" stroke="{LAND}" '
                f'stroke-width="22" stroke-linecap="round"/>')
    body.append(f'<path d="M1000,{h - 34} Q930,600 1010,540 Q1080,480 1000,440" fill="none" stroke="{INK}" '
                f'stroke-opacity="0.35" stroke-width="3" stroke-dasharray="0"/>')
    # the castle: walls, a keep, four towers with the lords' banners
    body.append(f'<rect x="800" y="330" width="400" height="110" fill="{STONE}" {stroke(4)}/>')
    for i in range(9):
        body.append(f'<rect x="{800 + i * 47}" y="312" width="24" height="20" fill="{STONE}" {stroke(3)}/>')
    body.append(f'<path d="M960,440 L960,390 Q1000,360 1040,390 L1040,440Z" fill="{WOOD_DARK}" {stroke(4)}/>')
    body.append(tower(1000, 330, 130, 150, roof=False, flag=FACTIONS[1]))
    for x, col in ((800, FACTIONS[2]), (1200, FACTIONS[3])):
        body.append(tower(x, 440, 90, 180, roof=True, flag=col))
    # villages and towers over the land
    body.append(tower(1560, 470, 60, 90, roof=True, flag=FACTIONS[4]))
    body.append(tower(420, 480, 60, 90, roof=True, flag=FACTIONS[5]))
    for x, y in ((1480, 520), (1620, 530), (1400, 540), (330, 530), (520, 540)):
        body.append(f'<rect x="{x - 26}" y="{y - 36}" width="52" height="36" fill="{LAND}" {stroke(3)}/>')
        body.append(f'<path d="M{x - 32},{y - 36} L{x},{y - 66} L{x + 32},{y - 36}Z" fill="{ROOF}" {stroke(3)}/>')
    for _ in range(22):
        x = rng.choice([rng.uniform(120, 620), rng.uniform(1380, 1900)])
        y = rng.uniform(560, 640)
        body.append(tree(x, y, rng.uniform(50, 70)))
    for x in (640, 700, 1300, 1360):
        body.append(tree(x, 570, 64))
    # clouds
    for cx, cy, s in ((330, 150, 1.0), (1600, 120, 1.2), (1250, 210, 0.7)):
        body.append(f'<path d="M{cx - 110 * s},{cy} Q{cx - 90 * s},{cy - 50 * s} {cx - 30 * s},{cy - 40 * s} '
                    f'Q{cx},{cy - 90 * s} {cx + 60 * s},{cy - 50 * s} Q{cx + 120 * s},{cy - 50 * s} {cx + 120 * s},{cy}Z" '
                    f'fill="#fbf6ea" fill-opacity="0.9" {stroke(3, "#b9ad93")}/>')
    body.append(f'<rect x="34" y="34" width="{w - 68}" height="{h - 68}" rx="42" fill="none" {stroke(5)}/>')
    for x, y in ((60, 60), (w - 60, 60), (60, h - 60), (w - 60, h - 60)):
        body.append(f'<circle cx="{x}" cy="{y}" r="14" fill="{GOLD}" {stroke(4)}/>')
    defs = GOLD_GRAD + linear("sky", 0, 34, 0, 460, [(0, "#f7efd9"), (1, "#e3d6b0")])
    save("frontend/title_art", svg_doc((0, 0, w, h), "\n".join(body), defs))


def title_plate():
    """A ribbon banner for the game's name."""
    w, h = 900, 140
    body = (f'<path d="M10,30 L120,30 L120,120 L10,120 L52,75Z" fill="{RED}" {stroke(4)}/>\n'
            f'<path d="M{w - 10},30 L{w - 120},30 L{w - 120},120 L{w - 10},120 L{w - 52},75Z" fill="{RED}" {stroke(4)}/>\n'
            f'<rect x="80" y="10" width="{w - 160}" height="120" rx="18" fill="url(#parch)" {stroke(5)}/>\n'
            f'<rect x="96" y="24" width="{w - 192}" height="92" rx="10" fill="none" stroke="{GOLD_DARK}" stroke-width="3"/>')
    save("frontend/title_plate", svg_doc((0, 0, w, h), body, PARCH_GRAD))


def planks():
    save("frontend/button", button(520, 100, "#f4ead2", PARCH_DARK, ident="plank"))
    # with an arrow head pointing right: the exchange's step buttons
    w, h = 190, 100
    body = (f'<path d="M4,14 Q4,6 12,6 L140,6 L186,50 L140,94 L12,94 Q4,94 4,86Z" fill="url(#plank)" {stroke(4)}/>\n'
            f'<path d="M14,16 L136,16 L172,50 L136,84 L14,84Z" fill="none" stroke="{GOLD_LIGHT}" stroke-opacity="0.7" '
            'stroke-width="2"/>')
    save("frontend/arrow_button", svg_doc((0, 0, w, h), body,
         linear("plank", 0, 0, 0, h, [(0, "#f4ead2"), (1, PARCH_DARK)])))
    save("frontend/panel", parchment_panel(1600, 900, 18, wood=True))
    save("frontend/notice", svg_doc((0, 0, 1240, 92),
         f'<rect x="3" y="3" width="1234" height="86" rx="30" fill="#2b2219" fill-opacity="0.88" {stroke(3)}/>\n'
         f'<rect x="10" y="10" width="1220" height="72" rx="24" fill="none" stroke="{RED_LIGHT}" stroke-width="3"/>'))
    save("frontend/stat_row", svg_doc((0, 0, 620, 64),
         f'<rect x="2" y="2" width="616" height="60" rx="14" fill="{PARCH_DARK}" fill-opacity="0.55" '
         f'stroke="{GOLD_DARK}" stroke-width="2.5"/>'))
    save("frontend/box_frame", svg_doc((0, 0, 176, 214),
         '<rect x="4" y="4" width="168" height="206" rx="18" fill="none" stroke="#ffffff" stroke-width="8"/>'))
    # the flag of the map choice: white cloth (tinted with the colour) on a pale pole
    save("frontend/flag", svg_doc((0, 0, 300, 330),
         '<path d="M40,320 L40,14" stroke="#e8e2d6" stroke-width="16" stroke-linecap="round"/>\n'
         f'<path d="M40,320 L40,14" fill="none" {stroke(4)}/>\n'
         '<circle cx="40" cy="16" r="16" fill="#f2ecdf"/>\n'
         '<path d="M48,30 L280,40 L236,118 L280,196 L48,206Z" fill="#ffffff"/>\n'
         '<path d="M160,35 L280,40 L236,118 L280,196 L160,201Z" fill="#dedede"/>\n'
         '<path d="M80,92 L200,96 M80,142 L200,146" stroke="#c4c4c4" stroke-width="9" stroke-linecap="round"/>\n'
         f'<path d="M48,30 L280,40 L236,118 L280,196 L48,206Z" fill="none" {stroke(5)}/>'))


# ---------------------------------------------------------------- map previews

def map_preview(index):
    with open(os.path.join(ROOT, "data", "maps", f"map{index}.json")) as f:
        m = json.load(f)
    w, h = 1020, 600
    xs = [p[0] for pr in m["provinces"] for p in pr["polygon"]]
    ys = [p[1] for pr in m["provinces"] for p in pr["polygon"]]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    k = min((w - 120) / (x1 - x0), (h - 110) / (y1 - y0))
    ox = (w - k * (x1 - x0)) / 2
    oy = (h - k * (y1 - y0)) / 2

    def to(p):
        return ox + (p[0] - x0) * k, oy + (y1 - p[1]) * k  # y flipped: SVG y runs down

    home = {a["province"]: a["owner"] for a in m["armies"]}
    rng = random.Random(index)
    body = [f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="26" fill="url(#sea)"/>']
    body.append(waves(rng, w, h, 26, 16, avoid=lambda p: ox - 20 < p[0] < w - ox + 20 and oy - 20 < p[1] < h - oy + 20))
    outline = " ".join(pts_path([to(p) for p in pr["polygon"]]) for pr in m["provinces"])
    body.append(f'<path d="{outline}" fill="none" stroke="#c3d4cf" stroke-opacity="0.6" stroke-width="22" '
                'stroke-linejoin="round"/>')
    for pr in m["provinces"]:
        owner = home.get(pr["name"], pr["owner"])  # homes, and land a faction holds from the start
        fill = FACTIONS[owner] if owner else LAND
        body.append(f'<path d="{pts_path([to(p) for p in pr["polygon"]])}" fill="{fill}" '
                    f'fill-opacity="{0.85 if owner else 1}" {stroke(2.5)}/>')
    for pr in m["provinces"]:
        owner = home.get(pr["name"])
        if not owner:
            continue
        cx, cy = to(pr["center"])
        body.append(banner(cx - 4, cy + 14, 46, FACTIONS[owner]))
    body.append(f'<rect x="6" y="6" width="{w - 12}" height="{h - 12}" rx="26" fill="none" {stroke(6)}/>')
    body.append(f'<rect x="16" y="16" width="{w - 32}" height="{h - 32}" rx="18" fill="none" stroke="{GOLD}" '
                'stroke-width="4"/>')
    defs = linear("sea", 0, 0, 0, h, [(0, SEA_LIGHT), (1, SEA_DEEP)])
    save(f"frontend/map_preview_{index}", svg_doc((0, 0, w, h), "\n".join(body), defs))


# ---------------------------------------------------------------- loading screen

def loading():
    rng = random.Random(3)
    w, h = 1920, 1080
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#sea)"/>',
            waves(rng, w, h, 60, 26), gulls(rng, w, h, 8, 22),
            coast(blob(960, 560, 760, 380, rng, n=18, wobble=0.1), 5),
            f'<rect x="0" y="0" width="{w}" height="{h}" fill="url(#vignette)"/>']
    defs = (linear("sea", 0, 0, 0, h, [(0, SEA_LIGHT), (1, SEA_DEEP)]) + LAND_GRAD.replace("1200", str(h)) +
            radial("vignette", w / 2, h / 2, w * 0.6, [(0, "#20303a", 0), (0.7, "#20303a", 0), (1, "#20303a", 0.5)]))
    save("frontend/load_back", svg_doc((0, 0, w, h), "\n".join(body), defs))
    save("frontend/load_bar_frame", svg_doc((0, 0, 1000, 64),
         f'<rect x="3" y="3" width="994" height="58" rx="29" fill="#2b2219" fill-opacity="0.85" {stroke(4)}/>\n'
         f'<rect x="9" y="9" width="982" height="46" rx="23" fill="none" stroke="{GOLD}" stroke-width="3"/>'))
    save("frontend/load_bar_fill", svg_doc((0, 0, 976, 40),
         '<rect x="0" y="0" width="976" height="40" rx="20" fill="url(#fill)"/>\n'
         '<rect x="10" y="5" width="956" height="10" rx="5" fill="#ffffff" fill-opacity="0.3"/>',
         linear("fill", 0, 0, 0, 40, [(0, GOLD_LIGHT), (1, GOLD_DARK)])))


# ---------------------------------------------------------------- tutorial pictures

def frame_picture(name, inner, defs=""):
    w, h = 300, 230
    body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="20" fill="url(#gold)" {stroke(4)}/>\n'
            f'<rect x="14" y="14" width="{w - 28}" height="{h - 28}" rx="12" fill="url(#pic)" {stroke(2.5)}/>\n'
            f'{inner}\n<rect x="14" y="14" width="{w - 28}" height="{h - 28}" rx="12" fill="none" {stroke(3)}/>')
    save(f"frontend/{name}", svg_doc((0, 0, w, h), body,
         GOLD_GRAD + linear("pic", 0, 14, 0, 216, [(0, "#f4ead2"), (1, "#dccb9f")]) + defs))


def figure_at(rig_name, x, y, scale, flip=False):
    rig = preview.load()[rig_name]
    k = -scale if flip else scale
    return f'<g transform="translate({fmt(x)},{fmt(y)}) scale({k:.3f},{scale:.3f})">{preview.figure(rig, {}, 0)}</g>'


def tutorial_pictures():
    # the map: three provinces, an army in ours, lines to its neighbours, an income badge
    provinces = [
        ([(20, 30), (130, 22), (150, 120), (90, 150), (20, 130)], FACTIONS[1]),
        ([(130, 22), (280, 26), (280, 110), (150, 120)], LAND),
        ([(20, 130), (90, 150), (150, 120), (280, 110), (280, 212), (20, 212)], LAND),
    ]
    inner = [f'<path d="{pts_path(p)}" fill="{c}" fill-opacity="{0.8 if c != LAND else 1}" {stroke(2.5)}/>'
             for p, c in provinces]
    for tx, ty in ((215, 68), (170, 175)):
        inner.append(f'<path d="M80,92 L{tx},{ty}" stroke="{INK}" stroke-width="5" stroke-dasharray="12,8" '
                     'stroke-linecap="round"/>')
        inner.append(f'<circle cx="{tx}" cy="{ty}" r="9" fill="{GOLD}" {stroke(2.5)}/>')
    inner.append(figure_at("infantry", 80, 100, 0.5))
    inner.append(banner(58, 100, 60, FACTIONS[1]))
    inner.append(f'<rect x="48" y="112" width="70" height="26" rx="13" fill="#2b2219" fill-opacity="0.85"/>')
    inner.append(f'<circle cx="62" cy="125" r="8" fill="{GOLD}" {stroke(1.5)}/>')
    inner.append(f'<path d="M80,125 L92,125 M86,119 L86,131" stroke="#efe3c4" stroke-width="4"/>')
    frame_picture("tut_map", "\n".join(inner))

    # recruitment: three soldiers on their cards with a coin
    inner = []
    for i, rig in enumerate(("infantry", "archer", "cavalry")):
        x = 62 + i * 88
        inner.append(f'<rect x="{x - 38}" y="46" width="76" height="130" rx="10" fill="#efe3c4" {stroke(2.5)}/>')
        inner.append(f'<path d="M{x - 38},140 Q{x},132 {x + 38},140 L{x + 38},166 Q{x + 38},176 {x + 28},176 '
                     f'L{x - 28},176 Q{x - 38},176 {x - 38},166Z" fill="#8aa06a"/>')
        inner.append(figure_at(rig, x, 150, 0.55 if rig != "cavalry" else 0.42))
        inner.append(f'<rect x="{x - 30}" y="182" width="60" height="24" rx="12" fill="#efe3c4" {stroke(2)}/>')
        inner.append(f'<circle cx="{x - 16}" cy="194" r="7" fill="{GOLD}" {stroke(1.5)}/>')
    inner.append(f'<circle cx="250" cy="40" r="20" fill="{GOLD}" {stroke(3)}/>')
    inner.append(f'<circle cx="250" cy="40" r="12" fill="none" stroke="{GOLD_DARK}" stroke-width="3"/>')
    frame_picture("tut_recruit", "\n".join(inner))

    # the skill tree: an open book and nodes joined upward
    inner = [f'<path d="M40,170 Q95,150 150,172 Q205,150 260,170 L260,200 Q205,182 150,204 Q95,182 40,200Z" '
             f'fill="{RED}" {stroke(3)}/>',
             f'<path d="M48,164 Q98,146 150,166 L150,196 Q98,176 48,194Z" fill="#f4ead2" {stroke(2)}/>',
             f'<path d="M252,164 Q202,146 150,166 L150,196 Q202,176 252,194Z" fill="#f4ead2" {stroke(2)}/>']
    nodes = [(150, 52), (90, 100), (210, 100), (150, 132)]
    for a, b in ((0, 1), (0, 2), (1, 3), (2, 3)):
        inner.append(f'<path d="M{nodes[a][0]},{nodes[a][1]} L{nodes[b][0]},{nodes[b][1]}" stroke="{GOLD_DARK}" '
                     'stroke-width="6"/>')
    for i, (x, y) in enumerate(nodes):
        fill = GOLD_LIGHT if i != 0 else "#a8a29a"
        inner.append(f'<rect x="{x - 20}" y="{y - 20}" width="40" height="40" rx="8" fill="{fill}" {stroke(2.5)}/>')
    inner.append(f'<path d="M140,62 L150,40 L160,62 M150,42 L150,70" fill="none" {stroke(4)}/>')
    inner.append(f'<path d="M80,100 L100,100 M90,90 L90,110 M200,100 L220,100" {stroke(4)}/>')
    frame_picture("tut_skills", "\n".join(inner))

    # battle: five rows, ours from the right, theirs from the left
    inner = [f'<rect x="14" y="40" width="272" height="176" fill="#b7b27a"/>']
    for r in range(5):
        y = 62 + r * 34
        inner.append(f'<path d="M20,{y + 14} L280,{y + 14}" stroke="{HILL_DARK}" stroke-opacity="0.5" stroke-width="2"/>')
    for r, (mine, theirs) in enumerate(((1, 2), (2, 1), (1, 1), (2, 2), (1, 1))):
        y = 72 + r * 34
        for i in range(mine):
            inner.append(figure_at("infantry", 250 - i * 26, y, 0.3, flip=True))
        for i in range(theirs):
            inner.append(figure_at("infantry", 50 + i * 26, y, 0.3))
    inner.append(f'<rect x="40" y="20" width="220" height="16" rx="8" fill="#2b2219" {stroke(2)}/>')
    inner.append(f'<rect x="44" y="23" width="120" height="10" rx="5" fill="{FACTIONS[1]}"/>')
    inner.append(f'<path d="M160,140 L132,140 M142,130 L130,140 L142,150" fill="none" {stroke(5, GOLD_DARK)}/>')
    frame_picture("tut_battle", "\n".join(inner))


# ---------------------------------------------------------------- victory and defeat

def laurel(cx, cy, r, colour, side):
    out = []
    for i in range(7):
        a = math.radians(110 + i * 22) if side < 0 else math.radians(70 - i * 22)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        t = a + (math.pi / 2 if side < 0 else -math.pi / 2)
        dx, dy = 26 * math.cos(t), 26 * math.sin(t)
        nx, ny = -dy * 0.45, dx * 0.45
        out.append(f'<path d="M{fmt(x - dx)},{fmt(y - dy)} Q{fmt(x + nx)},{fmt(y + ny)} {fmt(x + dx)},{fmt(y + dy)} '
                   f'Q{fmt(x - nx)},{fmt(y - ny)} {fmt(x - dx)},{fmt(y - dy)}Z" fill="{colour}" {stroke(2.5)}/>')
    return "\n".join(out)


def end_pictures():
    w = h = 460
    cx, cy = 230, 240
    # victory: a crown in a laurel over crossed swords, on a gold medallion
    body = [f'<circle cx="{cx}" cy="{cy}" r="210" fill="url(#gold)" {stroke(6)}/>',
            f'<circle cx="{cx}" cy="{cy}" r="180" fill="url(#parch)" {stroke(4)}/>']
    for ang in (-40, 40):
        a = math.radians(ang - 90)
        x0, y0 = cx - 150 * math.cos(a), cy - 150 * math.sin(a)
        x1, y1 = cx + 150 * math.cos(a), cy + 150 * math.sin(a)
        body.append(f'<path d="M{fmt(x0)},{fmt(y0)} L{fmt(x1)},{fmt(y1)}" {stroke(16, STEEL_DARK)}/>')
        body.append(f'<path d="M{fmt(x0)},{fmt(y0)} L{fmt(x1)},{fmt(y1)}" stroke="{STEEL_LIGHT}" stroke-width="9" '
                    'stroke-linecap="round"/>')
    body.append(laurel(cx, cy + 10, 130, GREEN, -1))
    body.append(laurel(cx, cy + 10, 130, GREEN, 1))
    body.append(f'<path d="M150,250 L140,170 L185,205 L230,150 L275,205 L320,170 L310,250Z" fill="url(#crown)" '
                f'{stroke(5)}/>')
    body.append(f'<rect x="146" y="246" width="168" height="30" rx="6" fill="{GOLD}" {stroke(5)}/>')
    for x, c in ((185, RED_LIGHT), (230, BLUE_LIGHT), (275, RED_LIGHT)):
        body.append(f'<circle cx="{x}" cy="261" r="8" fill="{c}" {stroke(2.5)}/>')
    body.append(banner(120, 380, 150, FACTIONS[1]))
    defs = GOLD_GRAD + PARCH_GRAD + linear("crown", 0, 150, 0, 250, [(0, GOLD_LIGHT), (1, GOLD)])
    save("frontend/victory", svg_doc((0, 0, w, h), "\n".join(body), defs))

    # defeat: a broken sword and a torn banner on a grey medallion, smoke drifting
    body = [f'<circle cx="{cx}" cy="{cy}" r="210" fill="url(#grey)" {stroke(6)}/>',
            f'<circle cx="{cx}" cy="{cy}" r="180" fill="#d6d0c2" {stroke(4)}/>']
    for sx, sy, s in ((170, 150, 1.0), (290, 120, 0.8), (230, 90, 0.6)):
        body.append(f'<path d="M{sx - 60 * s},{sy} Q{sx - 50 * s},{sy - 40 * s} {sx},{sy - 30 * s} Q{sx + 40 * s},{sy - 60 * s} '
                    f'{sx + 70 * s},{sy - 10 * s} Q{sx + 40 * s},{sy + 20 * s} {sx - 60 * s},{sy}Z" fill="#9c968a" '
                    f'fill-opacity="0.7" {stroke(2.5, "#6e6860")}/>')
    body.append(f'<path d="M150,390 L150,170" {stroke(10, WOOD_DARK)}/>')
    body.append(f'<path d="M156,178 L300,190 L270,232 L296,262 L230,250 L246,290 L156,282Z" fill="{FACTIONS[1]}" '
                f'fill-opacity="0.75" {stroke(4)}/>')
    body.append(f'<path d="M250,380 L318,300" {stroke(16, STEEL_DARK)}/>')
    body.append(f'<path d="M250,380 L318,300" stroke="{STEEL}" stroke-width="9" stroke-linecap="round"/>')
    body.append(f'<path d="M330,286 L346,268 L352,280 L362,262" fill="none" {stroke(9, STEEL_DARK)}/>')
    body.append(f'<path d="M226,352 L276,396" {stroke(14, GOLD_DARK)}/>')
    body.append(f'<path d="M120,392 Q230,360 340,392" fill="none" {stroke(8, "#6e6860")}/>')
    defs = linear("grey", 0, 30, 0, 450, [(0, "#b8b2a6"), (1, "#7e786e")])
    save("frontend/defeat", svg_doc((0, 0, w, h), "\n".join(body), defs))


def main():
    menu_back()
    title_art()
    title_plate()
    planks()
    for i in range(3):
        map_preview(i)
    loading()
    tutorial_pictures()
    end_pictures()


if __name__ == "__main__":
    main()
