#!/usr/bin/env python3
"""Writes the four unit rigs: their part art under data/art/units/<rig>/ and the manifest data/units/rigs.json.

Every rig is drawn in one frame of its own (SVG units, y down, 100 units = 1 map unit) and cut into
parts. Each part gets the tightest canvas around all of its variants, so its variants swap in place;
the manifest records each part's canvas size, its joint (pivot) inside the canvas and the joint's
offset from the parent's joint, so the game rebuilds the figure exactly as drawn here.

Run by hand from the repository root:  python3 tools/artgen/rigs.py
"""
import json
import os
import re

from common import (ROOT, INK, SKIN, SKIN_DARK, STEEL, STEEL_LIGHT, STEEL_DARK, CLOTH, CLOTH_DARK, LEATHER,
                    LEATHER_DARK, WOOD, WOOD_DARK, GOLD, GOLD_LIGHT, GOLD_DARK, PARCH, PARCH_DARK, HORSE,
                    HORSE_DARK, GREY_HORSE, GREY_HORSE_DARK, RED, RED_LIGHT, BLUE, BLUE_LIGHT, GREEN, GREEN_DARK,
                    Shape, fmt, rounded, save, svg_doc, union)

SCALE = 100.0  # SVG units per map unit


# ---------------------------------------------------------------- small shapes

def limb(pts, cloth, width, hand=None, hand_r=3.6, rim=2.4):
    """A sleeve or a leg along `pts`, with an ink rim, and a hand at its end."""
    s = Shape()
    s.line(pts, INK, width + rim)
    s.line(pts, cloth, width)
    if hand:
        x, y = pts[-1]
        s.circle(x, y, hand_r, hand, 1.6)
    return s


def poly(s, pts, fill, sw=2.0, close=True):
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + ("Z" if close else "")
    return s.path(d, fill, sw)


def belt(s, x0, x1, y, buckle=GOLD):
    s.rect(x0, y, x1 - x0, 4, LEATHER_DARK, 1.4)
    s.rect((x0 + x1) / 2 - 2.5, y - 0.5, 5, 5, buckle, 1.2)


def mail_rings(s, x0, x1, y0, y1, color=STEEL_DARK, step=4.0):
    """Rows of small arcs: the look of mail at any size."""
    y = y0
    row = 0
    while y <= y1:
        x = x0 + (step / 2 if row % 2 else 0)
        d = []
        while x + step <= x1:
            d.append(f"M{fmt(x)},{fmt(y)} Q{fmt(x + step / 2)},{fmt(y + step * 0.7)} {fmt(x + step)},{fmt(y)}")
            x += step
        if d:
            s.path(" ".join(d), "none", 0.9, color)
        y += step * 0.8
        row += 1


# ---------------------------------------------------------------- foot soldiers (infantry and archers)
# Frame: feet on y = 100, centred on x = 50; the figure faces +x.

def torso_shape(kind, dx=0.0):
    """Body armour on the foot soldiers' torso (shoulders y 36, waist 60, hem 72)."""
    s = Shape()
    outline = [(41 + dx, 37), (59 + dx, 37), (60 + dx, 58), (62 + dx, 72), (38 + dx, 72), (40 + dx, 58)]
    top = f"M{fmt(41 + dx)},37 Q{fmt(50 + dx)},33 {fmt(59 + dx)},37 L{fmt(60 + dx)},58 L{fmt(62 + dx)},72 " \
          f"L{fmt(38 + dx)},72 L{fmt(40 + dx)},58Z"
    if kind == "tunic":
        s.path(top, CLOTH, 2.2)
        s.path(f"M{fmt(46 + dx)},35 L{fmt(50 + dx)},42 L{fmt(54 + dx)},35", "none", 1.4, CLOTH_DARK)
        s.path(f"M{fmt(39 + dx)},66 L{fmt(61 + dx)},66", "none", 1.6, CLOTH_DARK)
        belt(s, 40 + dx, 60 + dx, 56)
    elif kind == "green":
        s.path(top, GREEN, 2.2)
        s.path(f"M{fmt(46 + dx)},35 L{fmt(50 + dx)},42 L{fmt(54 + dx)},35", "none", 1.4, GREEN_DARK)
        s.path(f"M{fmt(39 + dx)},67 L{fmt(61 + dx)},67", "none", 1.6, GREEN_DARK)
        belt(s, 40 + dx, 60 + dx, 56)
    elif kind == "quilted":
        s.path(top, PARCH_DARK, 2.2)
        for x in (44, 48, 52, 56):
            s.path(f"M{fmt(x + dx)},37 L{fmt(x + dx + (x - 50) * 0.12)},71", "none", 1.0, "#a8926a")
        for y in (44, 51, 64):
            s.path(f"M{fmt(40 + dx)},{y} L{fmt(61 + dx)},{y}", "none", 1.0, "#a8926a")
        s.path(f"M{fmt(44 + dx)},35 Q{fmt(50 + dx)},39 {fmt(56 + dx)},35", "none", 2.2, "#b9a27a")
        belt(s, 40 + dx, 60 + dx, 56)
    elif kind == "mail":
        s.path(top, STEEL, 2.2)
        mail_rings(s, 40 + dx, 61 + dx, 39, 70)
        s.path(f"M{fmt(38 + dx)},72 L{fmt(41 + dx)},75 L{fmt(44 + dx)},72 L{fmt(47 + dx)},75 L{fmt(50 + dx)},72 "
               f"L{fmt(53 + dx)},75 L{fmt(56 + dx)},72 L{fmt(59 + dx)},75 L{fmt(62 + dx)},72", STEEL, 1.4)
        belt(s, 40 + dx, 60 + dx, 56)
    elif kind == "plates":
        s.path(top, STEEL, 2.2)
        mail_rings(s, 39 + dx, 62 + dx, 62, 70)
        # a red coat of plates with rivet rows over the mail, steel shoulder plates
        s.path(f"M{fmt(42 + dx)},38 L{fmt(58 + dx)},38 L{fmt(59 + dx)},62 L{fmt(41 + dx)},62Z", RED, 1.8)
        for y in (44, 50, 56):
            s.path(" ".join(f"M{fmt(x + dx)},{y} L{fmt(x + dx + 0.1)},{y}" for x in (44, 48, 52, 56)), "none", 2.0,
                   GOLD_LIGHT)
        s.path(f"M{fmt(39 + dx)},42 Q{fmt(40 + dx)},34 {fmt(47 + dx)},35 L{fmt(47 + dx)},42Z", STEEL_LIGHT, 1.6)
        s.path(f"M{fmt(61 + dx)},42 Q{fmt(60 + dx)},34 {fmt(53 + dx)},35 L{fmt(53 + dx)},42Z", STEEL_LIGHT, 1.6)
        belt(s, 40 + dx, 60 + dx, 60, GOLD_LIGHT)
    elif kind == "brigandine":
        s.path(top, LEATHER, 2.2)
        for y in (42, 47, 52, 57, 63, 68):
            s.path(" ".join(f"M{fmt(x + dx)},{y} L{fmt(x + dx + 0.1)},{y}" for x in (43, 47, 51, 55, 58)), "none", 1.8,
                   STEEL_LIGHT)
        s.path(f"M{fmt(50 + dx)},37 L{fmt(50 + dx)},72", "none", 1.2, LEATHER_DARK)
        belt(s, 40 + dx, 60 + dx, 58)
    else:
        raise ValueError(kind)
    return s


def leg(hip, knee, foot, hose, toe=1, shoe=LEATHER_DARK):
    s = limb([hip, knee, foot], hose, 7.0)
    fx, fy = foot
    s.path(f"M{fmt(fx - 4)},{fmt(fy - 4)} L{fmt(fx + 3)},{fmt(fy - 4)} Q{fmt(fx + 4 + 4 * toe)},{fmt(fy - 1)} "
           f"{fmt(fx + 4 + 4 * toe)},{fmt(fy + 2)} L{fmt(fx - 4)},{fmt(fy + 2)}Z", shoe, 1.6)
    return s


def head_shape(cx, cy, beard=CLOTH_DARK):
    s = Shape()
    s.rect(cx - 3.5, cy + 5, 7, 8, SKIN, 1.6)
    s.circle(cx, cy, 9, SKIN, 2.0)
    s.path(f"M{fmt(cx - 6)},{fmt(cy + 3)} Q{fmt(cx - 2)},{fmt(cy + 11)} {fmt(cx + 6)},{fmt(cy + 6)} "
           f"Q{fmt(cx + 3)},{fmt(cy + 9.5)} {fmt(cx - 1)},{fmt(cy + 9)}Z", beard, 0)
    s.circle(cx + 4.5, cy - 1, 1.3, INK, 0)
    s.path(f"M{fmt(cx + 8.5)},{fmt(cy - 0.5)} L{fmt(cx + 10.5)},{fmt(cy + 3)} L{fmt(cx + 8)},{fmt(cy + 3.2)}", SKIN, 1.4)
    s.circle(cx - 3, cy + 0.5, 2.2, SKIN_DARK, 1.2)
    return s


def helmet_shape(kind, cx, cy, plume=RED):
    """Helmets and hats over a head of radius 9 centred at (cx, cy)."""
    s = Shape()
    if kind == "cap":  # padded leather cap
        s.path(f"M{fmt(cx - 9.6)},{fmt(cy)} Q{fmt(cx - 9)},{fmt(cy - 12)} {fmt(cx)},{fmt(cy - 12)} "
               f"Q{fmt(cx + 9)},{fmt(cy - 12)} {fmt(cx + 9.6)},{fmt(cy)} Q{fmt(cx)},{fmt(cy - 3)} {fmt(cx - 9.6)},{fmt(cy)}Z",
               LEATHER, 2.0)
        s.path(f"M{fmt(cx)},{fmt(cy - 12)} L{fmt(cx)},{fmt(cy - 2)}", "none", 1.2, LEATHER_DARK)
        s.path(f"M{fmt(cx - 9)},{fmt(cy - 3)} Q{fmt(cx)},{fmt(cy - 6)} {fmt(cx + 9)},{fmt(cy - 3)}", "none", 1.4, LEATHER_DARK)
    elif kind == "nasal":  # conical steel helmet with a nose guard
        s.path(f"M{fmt(cx - 10)},{fmt(cy + 1)} Q{fmt(cx - 10)},{fmt(cy - 9)} {fmt(cx)},{fmt(cy - 16)} "
               f"Q{fmt(cx + 10)},{fmt(cy - 9)} {fmt(cx + 10)},{fmt(cy + 1)}Z", STEEL, 2.0)
        s.path(f"M{fmt(cx - 3)},{fmt(cy - 11)} Q{fmt(cx)},{fmt(cy - 14.5)} {fmt(cx + 3)},{fmt(cy - 12)}", "none", 1.8,
               STEEL_LIGHT)
        s.rect(cx - 10.5, cy - 2, 21, 3.6, STEEL_DARK, 1.6)
        s.path(f"M{fmt(cx + 6.5)},{fmt(cy)} L{fmt(cx + 8.5)},{fmt(cy)} L{fmt(cx + 9)},{fmt(cy + 7)} L{fmt(cx + 7)},{fmt(cy + 7)}Z",
               STEEL_DARK, 1.4)
    elif kind in ("great", "great_plain"):  # closed helm with a visor slit (and a plume)
        s.path(f"M{fmt(cx - 10.5)},{fmt(cy + 9)} L{fmt(cx - 10.5)},{fmt(cy - 6)} Q{fmt(cx)},{fmt(cy - 15)} "
               f"{fmt(cx + 10.5)},{fmt(cy - 6)} L{fmt(cx + 11)},{fmt(cy + 9)} Q{fmt(cx)},{fmt(cy + 12)} {fmt(cx - 10.5)},{fmt(cy + 9)}Z",
               STEEL, 2.2)
        s.path(f"M{fmt(cx - 8)},{fmt(cy - 7)} Q{fmt(cx)},{fmt(cy - 12.5)} {fmt(cx + 8)},{fmt(cy - 7)}", "none", 2.0, STEEL_LIGHT)
        s.rect(cx + 1, cy - 2.2, 10.5, 3, INK, 0)
        s.path(f"M{fmt(cx + 3)},{fmt(cy + 4)} L{fmt(cx + 3.1)},{fmt(cy + 4)} M{fmt(cx + 6)},{fmt(cy + 4)} "
               f"L{fmt(cx + 6.1)},{fmt(cy + 4)} M{fmt(cx + 9)},{fmt(cy + 4)} L{fmt(cx + 9.1)},{fmt(cy + 4)}", "none", 1.8, INK)
        s.path(f"M{fmt(cx - 10.5)},{fmt(cy + 9)} L{fmt(cx + 11)},{fmt(cy + 9)}", "none", 1.6, STEEL_DARK)
        if kind == "great":
            s.path(f"M{fmt(cx - 2)},{fmt(cy - 11)} Q{fmt(cx - 6)},{fmt(cy - 22)} {fmt(cx - 16)},{fmt(cy - 20)} "
                   f"Q{fmt(cx - 10)},{fmt(cy - 14)} {fmt(cx - 4)},{fmt(cy - 9)}Z", plume, 1.6)
            s.path(f"M{fmt(cx - 10.5)},{fmt(cy + 2)} L{fmt(cx + 11)},{fmt(cy + 2)}", "none", 1.2, GOLD)
    elif kind == "hood":  # archer's hood with a tail
        s.path(f"M{fmt(cx - 11)},{fmt(cy + 11)} Q{fmt(cx - 13)},{fmt(cy - 12)} {fmt(cx + 1)},{fmt(cy - 12)} "
               f"Q{fmt(cx + 10)},{fmt(cy - 11)} {fmt(cx + 10.5)},{fmt(cy - 2)} L{fmt(cx + 6)},{fmt(cy - 3)} "
               f"Q{fmt(cx)},{fmt(cy - 6)} {fmt(cx - 3)},{fmt(cy + 2)} L{fmt(cx - 2)},{fmt(cy + 11)}Z", GREEN, 2.0)
        s.path(f"M{fmt(cx - 10)},{fmt(cy - 4)} Q{fmt(cx - 20)},{fmt(cy - 2)} {fmt(cx - 22)},{fmt(cy + 8)} "
               f"Q{fmt(cx - 16)},{fmt(cy + 2)} {fmt(cx - 10.5)},{fmt(cy + 3)}Z", GREEN, 1.8)
        s.path(f"M{fmt(cx - 8)},{fmt(cy - 6)} Q{fmt(cx - 2)},{fmt(cy - 10)} {fmt(cx + 6)},{fmt(cy - 8)}", "none", 1.2, GREEN_DARK)
    elif kind == "padded":  # a thick quilted hood over the shoulders
        s.path(f"M{fmt(cx - 12)},{fmt(cy + 12)} Q{fmt(cx - 14)},{fmt(cy - 13)} {fmt(cx + 1)},{fmt(cy - 13)} "
               f"Q{fmt(cx + 11)},{fmt(cy - 12)} {fmt(cx + 11)},{fmt(cy - 1)} L{fmt(cx + 6)},{fmt(cy - 2)} "
               f"Q{fmt(cx)},{fmt(cy - 6)} {fmt(cx - 3)},{fmt(cy + 3)} Q{fmt(cx - 1)},{fmt(cy + 9)} {fmt(cx + 6)},{fmt(cy + 10)} "
               f"L{fmt(cx + 4)},{fmt(cy + 14)} L{fmt(cx - 8)},{fmt(cy + 15)}Z", PARCH_DARK, 2.0)
        for k in (-9, -5, -1):
            s.path(f"M{fmt(cx + k)},{fmt(cy - 11)} Q{fmt(cx + k - 3)},{fmt(cy)} {fmt(cx + k - 2)},{fmt(cy + 12)}", "none", 1.0,
                   "#a8926a")
        s.path(f"M{fmt(cx - 11)},{fmt(cy - 3)} Q{fmt(cx - 4)},{fmt(cy - 9)} {fmt(cx + 9)},{fmt(cy - 6)}", "none", 1.0, "#a8926a")
        s.path(f"M{fmt(cx + 6)},{fmt(cy - 2)} Q{fmt(cx)},{fmt(cy - 6)} {fmt(cx - 3)},{fmt(cy + 3)}", "none", 2.2, "#b9a27a")
    elif kind == "kettle":  # wide-brimmed steel hat
        s.path(f"M{fmt(cx - 8)},{fmt(cy - 2)} Q{fmt(cx - 8)},{fmt(cy - 14)} {fmt(cx)},{fmt(cy - 14)} "
               f"Q{fmt(cx + 8)},{fmt(cy - 14)} {fmt(cx + 8)},{fmt(cy - 2)}Z", STEEL, 2.0)
        s.path(f"M{fmt(cx - 3)},{fmt(cy - 11)} Q{fmt(cx)},{fmt(cy - 13)} {fmt(cx + 3)},{fmt(cy - 11)}", "none", 1.8, STEEL_LIGHT)
        s.path(f"M{fmt(cx - 15)},{fmt(cy + 1)} Q{fmt(cx)},{fmt(cy - 6)} {fmt(cx + 15)},{fmt(cy + 1)} "
               f"Q{fmt(cx)},{fmt(cy - 2)} {fmt(cx - 15)},{fmt(cy + 1)}Z", STEEL_DARK, 1.8)
    elif kind == "sallet":  # rounded helmet with a tail and a feather
        s.path(f"M{fmt(cx - 17)},{fmt(cy + 5)} Q{fmt(cx - 12)},{fmt(cy - 1)} {fmt(cx - 10)},{fmt(cy - 6)} "
               f"Q{fmt(cx - 6)},{fmt(cy - 15)} {fmt(cx + 2)},{fmt(cy - 14)} Q{fmt(cx + 10)},{fmt(cy - 13)} "
               f"{fmt(cx + 10.5)},{fmt(cy - 1)} L{fmt(cx + 7)},{fmt(cy - 1)} L{fmt(cx - 6)},{fmt(cy + 1)} "
               f"Q{fmt(cx - 11)},{fmt(cy + 3)} {fmt(cx - 17)},{fmt(cy + 5)}Z", STEEL, 2.0)
        s.path(f"M{fmt(cx - 4)},{fmt(cy - 11)} Q{fmt(cx + 1)},{fmt(cy - 13.5)} {fmt(cx + 6)},{fmt(cy - 10)}", "none", 1.8,
               STEEL_LIGHT)
        s.path(f"M{fmt(cx - 2)},{fmt(cy - 13)} Q{fmt(cx - 4)},{fmt(cy - 24)} {fmt(cx - 13)},{fmt(cy - 25)} "
               f"Q{fmt(cx - 6)},{fmt(cy - 18)} {fmt(cx - 5)},{fmt(cy - 12)}Z", plume, 1.5)
    elif kind == "crown":  # a gold circlet over bare hair
        s.path(f"M{fmt(cx - 9)},{fmt(cy - 3)} Q{fmt(cx - 9)},{fmt(cy - 10)} {fmt(cx)},{fmt(cy - 10)} "
               f"Q{fmt(cx + 8)},{fmt(cy - 10)} {fmt(cx + 9)},{fmt(cy - 4)} Q{fmt(cx)},{fmt(cy - 7)} {fmt(cx - 9)},{fmt(cy - 3)}Z",
               CLOTH_DARK, 1.6)
        s.path(f"M{fmt(cx - 10)},{fmt(cy - 5)} L{fmt(cx - 10)},{fmt(cy - 15)} L{fmt(cx - 6)},{fmt(cy - 10)} "
               f"L{fmt(cx - 2)},{fmt(cy - 18)} L{fmt(cx + 2)},{fmt(cy - 10)} L{fmt(cx + 6)},{fmt(cy - 16)} "
               f"L{fmt(cx + 10)},{fmt(cy - 6)} Q{fmt(cx)},{fmt(cy - 9)} {fmt(cx - 10)},{fmt(cy - 5)}Z", GOLD, 1.8)
        s.circle(cx - 2, cy - 10.5, 1.6, RED, 0)
    elif kind == "crowned":  # steel helm ringed by the crown
        s.path(f"M{fmt(cx - 10)},{fmt(cy + 2)} Q{fmt(cx - 10)},{fmt(cy - 12)} {fmt(cx)},{fmt(cy - 13)} "
               f"Q{fmt(cx + 10)},{fmt(cy - 12)} {fmt(cx + 10)},{fmt(cy + 2)}Z", STEEL, 2.0)
        s.path(f"M{fmt(cx + 6.5)},{fmt(cy)} L{fmt(cx + 8.5)},{fmt(cy)} L{fmt(cx + 9)},{fmt(cy + 7)} L{fmt(cx + 7)},{fmt(cy + 7)}Z",
               STEEL_DARK, 1.4)
        s.path(f"M{fmt(cx - 11)},{fmt(cy - 3)} L{fmt(cx - 11)},{fmt(cy - 14)} L{fmt(cx - 6)},{fmt(cy - 9)} "
               f"L{fmt(cx - 1)},{fmt(cy - 19)} L{fmt(cx + 4)},{fmt(cy - 9)} L{fmt(cx + 8)},{fmt(cy - 15)} "
               f"L{fmt(cx + 11)},{fmt(cy - 4)} Q{fmt(cx)},{fmt(cy - 7)} {fmt(cx - 11)},{fmt(cy - 3)}Z", GOLD, 1.8)
        s.circle(cx - 1, cy - 9.5, 1.7, BLUE_LIGHT, 0)
    elif kind == "kingly":  # closed helm, crown and plume
        s.add(helmet_shape("great", cx, cy, plume=BLUE_LIGHT))
        s.path(f"M{fmt(cx - 11)},{fmt(cy - 5)} L{fmt(cx - 11)},{fmt(cy - 14)} L{fmt(cx - 6)},{fmt(cy - 10)} "
               f"L{fmt(cx - 1)},{fmt(cy - 18)} L{fmt(cx + 4)},{fmt(cy - 10)} L{fmt(cx + 8)},{fmt(cy - 15)} "
               f"L{fmt(cx + 11)},{fmt(cy - 6)} Q{fmt(cx)},{fmt(cy - 9)} {fmt(cx - 11)},{fmt(cy - 5)}Z", GOLD, 1.8)
        s.circle(cx - 1, cy - 10.5, 1.7, RED, 0)
    else:
        raise ValueError(kind)
    return s


def shield_shape(kind, cx, cy, scale=1.0):
    s = Shape()
    k = scale
    if kind == "round":
        s.circle(cx, cy, 14 * k, WOOD, 2.4)
        for dx in (-7, 0, 7):
            s.path(f"M{fmt(cx + dx * k)},{fmt(cy - 13 * k)} L{fmt(cx + dx * k)},{fmt(cy + 13 * k)}", "none", 1.0, WOOD_DARK)
        s.circle(cx, cy, 12.2 * k, "none", 1.6, STEEL_DARK)
        s.circle(cx, cy, 4.2 * k, STEEL, 1.6)
        s.circle(cx - 1 * k, cy - 1 * k, 1.3 * k, STEEL_LIGHT, 0)
    elif kind in ("heater", "great_heater", "lord", "lord_gold", "lord_great"):
        w, h = {"heater": (26, 34), "great_heater": (29, 38), "lord": (26, 34), "lord_gold": (28, 36),
                "lord_great": (30, 39)}[kind]
        w, h = w * k, h * k
        x0, x1, top = cx - w / 2, cx + w / 2, cy - h / 2
        d = (f"M{fmt(x0)},{fmt(top)} L{fmt(x1)},{fmt(top)} L{fmt(x1)},{fmt(cy)} Q{fmt(x1)},{fmt(cy + h * 0.35)} "
             f"{fmt(cx)},{fmt(cy + h / 2)} Q{fmt(x0)},{fmt(cy + h * 0.35)} {fmt(x0)},{fmt(cy)}Z")
        field, charge, rim = {"heater": (BLUE, PARCH, INK), "great_heater": (RED, GOLD, STEEL_DARK),
                              "lord": (RED, GOLD, INK), "lord_gold": (BLUE, GOLD, GOLD_DARK),
                              "lord_great": (PARCH, RED, GOLD)}[kind]
        s.path(d, field, 2.4)
        if kind == "heater":  # a chevron
            s.path(f"M{fmt(x0 + 1)},{fmt(cy + h * 0.12)} L{fmt(cx)},{fmt(top + h * 0.22)} L{fmt(x1 - 1)},{fmt(cy + h * 0.12)} "
                   f"L{fmt(x1 - 1)},{fmt(cy + h * 0.3)} L{fmt(cx)},{fmt(top + h * 0.42)} L{fmt(x0 + 1)},{fmt(cy + h * 0.3)}Z",
                   charge, 1.4)
        elif kind == "great_heater":  # a cross over the field
            s.path(f"M{fmt(cx - 3 * k)},{fmt(top + 2)} L{fmt(cx + 3 * k)},{fmt(top + 2)} L{fmt(cx + 3 * k)},{fmt(cy + h * 0.42)} "
                   f"L{fmt(cx - 3 * k)},{fmt(cy + h * 0.42)}Z", charge, 1.2)
            s.path(f"M{fmt(x0 + 2)},{fmt(cy - h * 0.16)} L{fmt(x1 - 2)},{fmt(cy - h * 0.16)} L{fmt(x1 - 2)},{fmt(cy - h * 0.02)} "
                   f"L{fmt(x0 + 2)},{fmt(cy - h * 0.02)}Z", charge, 1.2)
        else:  # a lord's charge: a star
            r1, r2 = w * 0.3, w * 0.13
            import math
            pts = []
            for i in range(10):
                a = -math.pi / 2 + i * math.pi / 5
                r = r1 if i % 2 == 0 else r2
                pts.append((cx + r * math.cos(a), cy - h * 0.05 + r * math.sin(a)))
            poly(s, pts, charge, 1.2)
        s.path(d, "none", 2.4 if rim == INK else 3.2, rim)
        if rim != INK:
            s.path(d, "none", 1.0, INK)
    elif kind == "tower":  # a tall curved board shield
        w, h = 24 * k, 44 * k
        x0, y0 = cx - w / 2, cy - h / 2
        d = (f"M{fmt(x0)},{fmt(y0 + 3)} Q{fmt(cx)},{fmt(y0 - 2)} {fmt(x0 + w)},{fmt(y0 + 3)} L{fmt(x0 + w)},{fmt(y0 + h - 3)} "
             f"Q{fmt(cx)},{fmt(y0 + h + 2)} {fmt(x0)},{fmt(y0 + h - 3)}Z")
        s.path(d, GREEN, 2.4)
        s.path(f"M{fmt(cx)},{fmt(y0 + 1)} L{fmt(cx)},{fmt(y0 + h - 1)}", "none", 5.0 * k, PARCH)
        s.path(f"M{fmt(x0 + 1)},{fmt(y0 + 6)} Q{fmt(cx)},{fmt(y0 + 2)} {fmt(x0 + w - 1)},{fmt(y0 + 6)} "
               f"M{fmt(x0 + 1)},{fmt(y0 + h - 6)} Q{fmt(cx)},{fmt(y0 + h - 2)} {fmt(x0 + w - 1)},{fmt(y0 + h - 6)}",
               "none", 1.8, STEEL_DARK)
        s.circle(cx, cy, 3.6 * k, STEEL, 1.5)
    elif kind == "kite":
        w, h = 22 * k, 42 * k
        top = cy - h * 0.4
        d = (f"M{fmt(cx)},{fmt(top - 2)} Q{fmt(cx + w / 2)},{fmt(top - 1)} {fmt(cx + w / 2)},{fmt(top + h * 0.22)} "
             f"Q{fmt(cx + w * 0.45)},{fmt(top + h * 0.6)} {fmt(cx)},{fmt(top + h)} Q{fmt(cx - w * 0.45)},{fmt(top + h * 0.6)} "
             f"{fmt(cx - w / 2)},{fmt(top + h * 0.22)} Q{fmt(cx - w / 2)},{fmt(top - 1)} {fmt(cx)},{fmt(top - 2)}Z")
        s.path(d, PARCH, 2.4)
        s.path(f"M{fmt(cx)},{fmt(top)} L{fmt(cx)},{fmt(top + h - 3)}", "none", 4.0 * k, RED)
        s.path(f"M{fmt(cx - w / 2 + 1)},{fmt(top + h * 0.22)} L{fmt(cx + w / 2 - 1)},{fmt(top + h * 0.22)}", "none", 4.0 * k, RED)
        s.circle(cx, top + h * 0.22, 2.4 * k, STEEL, 1.2)
    else:
        raise ValueError(kind)
    return s


# ---------------------------------------------------------------- art tinted with the owner's colour

_HEX = re.compile(r'(fill|stroke)="(#[0-9a-fA-F]{6})"')


def _grey(hexc, low=0.42, high=0.78):
    r, g, b = (int(hexc[i:i + 2], 16) / 255 for i in (1, 3, 5))
    lum = 0.2126 * r + 0.7152 * g + 0.0722 * b
    v = round(255 * (low + (high - low) * lum))
    return f"#{v:02x}{v:02x}{v:02x}"


def for_owner(shape, field):
    """The shape in greys for a tint: `field` (its main colour) white, so that it shows the owner's
    colour itself; the other colours mid greys by their lightness (darker shades of it); ink stays."""
    def swap(m):
        c = m.group(2).lower()
        if c == INK.lower():
            return m.group(0)
        return f'{m.group(1)}="{"#ffffff" if c == field.lower() else _grey(c)}"'
    shape.items = [_HEX.sub(swap, item) for item in shape.items]
    return shape


SHIELD_FIELD = {"round": WOOD, "tower": GREEN, "kite": PARCH, "heater": BLUE, "great_heater": RED, "lord": RED,
                "lord_gold": BLUE, "lord_great": PARCH}


def painted_shield(kind, cx, cy, scale=1.0):
    """A shield whose field is painted in the owner's colour."""
    return for_owner(shield_shape(kind, cx, cy, scale), SHIELD_FIELD[kind])


def tabard():
    """An archer's sleeveless surcoat over whatever he wears, in the owner's colour."""
    s = Shape()
    s.path("M43,38 Q50,35 57,38 L58.5,71 Q50,73 41.5,71Z", "#ffffff", 2.0)
    s.path("M46,38 L50,44 L54,38", "none", 1.3, "#9a9a9a")
    s.path("M42,56 L58,56", "none", 2.4, "#7a7a7a")
    return s


def saddle_cloth():
    """The saddle cloth in the owner's colour, with the girth and the saddle on it."""
    s = Shape()
    # hanging low over the flank, with a dagged hem
    s.path("M62,80 L102,80 L106,112 L100,116 L94,112 L88,117 L82,112 L76,117 L70,112 L64,116 L59,112Z", "#ffffff", 2.0)
    s.path("M60,107 L105,107", "none", 1.8, "#a0a0a0")
    s.path("M70,82 Q72,74 78,76 L92,76 Q98,74 99,81 L97,88 L71,88Z", LEATHER, 2.0)
    return for_owner(s, "#ffffff")


def weapon_shape(kind, hand, direction, length_scale=1.0):
    """A hand weapon gripped at `hand`, pointing along `direction` (a unit vector in the frame)."""
    import math
    hx, hy = hand
    ux, uy = direction
    px, py = -uy, ux  # across the blade

    def at(t, w=0.0):
        return (hx + ux * t + px * w, hy + uy * t + py * w)

    def P(*pts):
        return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + "Z"

    s = Shape()
    L = length_scale
    if kind in ("short_sword", "long_sword", "gilded_sword"):
        blade = {"short_sword": 24, "long_sword": 36, "gilded_sword": 38}[kind] * L
        guard = GOLD if kind == "gilded_sword" else STEEL_DARK
        s.path(P(at(-6, -1.6), at(3, -1.6), at(3, 1.6), at(-6, 1.6)), LEATHER_DARK, 1.3)
        s.circle(*at(-7.5), 2.2, guard, 1.2)
        s.path(P(at(3, -2.1), at(blade, -1.2), at(blade + 4, 0), at(blade, 1.2), at(3, 2.1)),
               STEEL_LIGHT if kind != "short_sword" else STEEL, 1.5)
        s.path(f"M{fmt(at(4)[0])},{fmt(at(4)[1])} L{fmt(at(blade - 2)[0])},{fmt(at(blade - 2)[1])}", "none", 0.9, STEEL_DARK)
        s.path(P(at(2, -6), at(4, -6), at(4, 6), at(2, 6)), guard, 1.3)
    elif kind == "greatsword":
        blade = 50 * L
        s.path(P(at(-12, -1.8), at(3, -1.8), at(3, 1.8), at(-12, 1.8)), LEATHER_DARK, 1.3)
        s.circle(*at(-13.5), 2.6, STEEL_DARK, 1.2)
        s.path(P(at(3, -2.8), at(blade, -1.8), at(blade + 5, 0), at(blade, 1.8), at(3, 2.8)), STEEL_LIGHT, 1.6)
        s.path(f"M{fmt(at(5)[0])},{fmt(at(5)[1])} L{fmt(at(blade - 2)[0])},{fmt(at(blade - 2)[1])}", "none", 1.0, STEEL_DARK)
        s.path(P(at(2, -8), at(4.5, -8), at(4.5, 8), at(2, 8)), STEEL_DARK, 1.3)
        s.path(P(at(8, -3.6), at(11, -3.6), at(11, 3.6), at(8, 3.6)), STEEL_DARK, 1.0)
    elif kind == "halberd":
        haft = 58 * L
        s.path(P(at(-22, -1.5), at(haft, -1.5), at(haft, 1.5), at(-22, 1.5)), WOOD, 1.2)
        a = haft - 12
        # axe blade forward (+w side), hook behind, spike on top
        s.path(f"M{fmt(at(a, 1)[0])},{fmt(at(a, 1)[1])} Q{fmt(at(a - 3, 8)[0])},{fmt(at(a - 3, 8)[1])} "
               f"{fmt(at(a - 4, 12)[0])},{fmt(at(a - 4, 12)[1])} Q{fmt(at(a + 5, 13)[0])},{fmt(at(a + 5, 13)[1])} "
               f"{fmt(at(a + 13, 11)[0])},{fmt(at(a + 13, 11)[1])} L{fmt(at(a + 9, 1)[0])},{fmt(at(a + 9, 1)[1])}Z", STEEL, 1.5)
        s.path(P(at(a + 2, -1), at(a + 4, -8), at(a + 7, -1)), STEEL, 1.3)
        s.path(P(at(haft - 1, -1.6), at(haft + 2, -2.6), at(haft + 12, 0), at(haft + 2, 2.6), at(haft - 1, 1.6)),
               STEEL_LIGHT, 1.3)
    elif kind == "axe":
        haft = 34 * L
        s.path(P(at(-6, -1.5), at(haft, -1.5), at(haft, 1.5), at(-6, 1.5)), WOOD, 1.3)
        a, b = haft - 10, haft - 1
        s.path(f"M{fmt(at(a, -1)[0])},{fmt(at(a, -1)[1])} Q{fmt(at(a - 4, -9)[0])},{fmt(at(a - 4, -9)[1])} "
               f"{fmt(at(a - 6, -13)[0])},{fmt(at(a - 6, -13)[1])} Q{fmt(at((a + b) / 2, -11)[0])},{fmt(at((a + b) / 2, -11)[1])} "
               f"{fmt(at(b + 4, -12)[0])},{fmt(at(b + 4, -12)[1])} L{fmt(at(b, -1)[0])},{fmt(at(b, -1)[1])}Z", STEEL, 1.6)
        s.path(f"M{fmt(at(a - 5, -11.5)[0])},{fmt(at(a - 5, -11.5)[1])} Q{fmt(at((a + b) / 2, -9.5)[0])},"
               f"{fmt(at((a + b) / 2, -9.5)[1])} {fmt(at(b + 3, -10.5)[0])},{fmt(at(b + 3, -10.5)[1])}", "none", 1.4, STEEL_LIGHT)
    elif kind in ("spear", "light_spear", "lance", "knight_lance"):
        shaft = {"spear": 62, "light_spear": 56, "lance": 72, "knight_lance": 76}[kind] * L
        back = {"spear": -22, "light_spear": -14, "lance": -20, "knight_lance": -20}[kind] * L
        thick = 2.2 if kind == "knight_lance" else 1.4
        s.path(P(at(back, -thick), at(shaft, -thick), at(shaft, thick), at(back, thick)), WOOD, 1.2)
        if kind == "knight_lance":  # painted stripes
            for t in range(int(back) + 4, int(shaft) - 4, 10):
                s.path(P(at(t, -thick), at(t + 5, -thick), at(t + 5, thick), at(t, thick)), RED, 0)
        tip = 11 if kind != "light_spear" else 8
        s.path(P(at(shaft - 1, -1.5), at(shaft + 2, -3.2), at(shaft + tip, 0), at(shaft + 2, 3.2)), STEEL_LIGHT, 1.4)
        if kind in ("lance", "knight_lance"):  # a pennon below the point and a hand guard
            pennon = GOLD if kind == "knight_lance" else RED
            s.path(f"M{fmt(at(shaft - 3, 1.5)[0])},{fmt(at(shaft - 3, 1.5)[1])} L{fmt(at(shaft - 2, 20)[0])},"
                   f"{fmt(at(shaft - 2, 20)[1])} L{fmt(at(shaft - 8, 14)[0])},{fmt(at(shaft - 8, 14)[1])} "
                   f"L{fmt(at(shaft - 13, 20)[0])},{fmt(at(shaft - 13, 20)[1])} L{fmt(at(shaft - 14, 1.5)[0])},"
                   f"{fmt(at(shaft - 14, 1.5)[1])}Z", pennon, 1.4)
            s.path(P(at(4, -4.5), at(9, -2), at(9, 2), at(4, 4.5)), STEEL if kind == "lance" else GOLD, 1.3)
    elif kind in ("mace", "gilded_mace"):
        haft = 28 * L
        head = GOLD if kind == "gilded_mace" else STEEL
        s.path(P(at(-6, -1.6), at(haft, -1.6), at(haft, 1.6), at(-6, 1.6)),
               LEATHER_DARK if kind == "gilded_mace" else WOOD, 1.3)
        cx, cy = at(haft + 3)
        pts = []
        for i in range(12):
            a = i * math.pi / 6
            r = 7.5 if i % 2 == 0 else 4.5
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        poly(s, pts, head, 1.5)
        s.circle(cx, cy, 2.2, GOLD_DARK if kind == "gilded_mace" else STEEL_DARK, 0)
    else:
        raise ValueError(kind)
    return s


def unit(v):
    import math
    n = math.hypot(*v)
    return (v[0] / n, v[1] / n)


# ---------------------------------------------------------------- rigs as part lists

class Part:
    def __init__(self, name, parent, joint, order, variants, category=None, labels=None, base=None, owner=False):
        self.name, self.parent, self.joint, self.order = name, parent, joint, order
        self.owner = owner                # drawn in greys, tinted with the owner's colour in the game
        self.variants = variants          # list of Shape; one when the part has no category
        self.category = category
        self.base = base or name.lower()  # file name stem
        self.labels = labels


def infantry():
    hand_w = (38, 50)
    up = unit((-0.33, -1))
    parts = [
        Part("Torso", "", (50, 62), 4, [torso_shape("tunic"), torso_shape("mail"), torso_shape("plates")], "Armor"),
        Part("LegBack", "Torso", (46, 64), 1, [leg((46, 64), (44, 80), (41, 96), CLOTH_DARK)]),
        Part("ArmBack", "Torso", (55, 39), 2, [limb([(55, 39), (61, 49), (66, 52)], CLOTH_DARK, 6.5, SKIN)]),
        Part("LegFront", "Torso", (54, 64), 3, [leg((54, 64), (57, 80), (59, 96), "#5a4a36")]),
        Part("Mantle", "Torso", (50, 36), 5, [mantle()]),
        Part("Head", "Torso", (51, 36), 6, [head_shape(52, 24)]),
        Part("Helmet", "Head", (51, 36), 7, [helmet_shape(k, 52, 24) for k in ("cap", "nasal", "great")], "Helmet"),
        Part("Shield", "ArmBack", (66, 52), 8, [painted_shield(k, 70, 57) for k in ("round", "tower", "great_heater")],
             owner=True),
        Part("ArmFront", "Torso", (47, 39), 10, [limb([(47, 39), (41, 45), hand_w], CLOTH, 6.5, SKIN)]),
        Part("Weapon", "ArmFront", hand_w, 9,
             [weapon_shape(k, hand_w, up) for k in ("short_sword", "spear", "halberd", "greatsword", "mace")], "Weapon"),
    ]
    return parts


def mantle():
    s = Shape()
    s.path("M38,40 Q39,33 46,32 L56,32 Q62,33 62.5,40 L61,50 Q50,54 39.5,50Z", "#5d6b3c", 2.0)
    s.path("M41,47 Q50,50 59,47", "none", 1.3, "#3f4a28")
    s.path("M38,40 Q35,29 44,28 L48,32Z", "#5d6b3c", 1.8)
    s.circle(56.5, 36, 2.2, GOLD, 1.2)
    return s


def quiver():
    s = Shape()
    for x, y in ((36, 22), (39.5, 20), (43, 23)):
        s.path(f"M{x + 1},{y + 8} L{x + 3},{y + 16}", "none", 1.4, WOOD_DARK)
        s.path(f"M{x - 1.5},{y + 8} L{x},{y} L{x + 1.5},{y + 8} L{x},{y + 10}Z", PARCH, 1.1)
    s.path("M35,34 L44,30 L50,56 L41,60Z", LEATHER, 2.0)
    s.path("M35,34 L44,30 L45,34 L36,38Z", LEATHER_DARK, 1.4)
    return s


def archer():
    draw_hand = (57, 33)
    bow_hand = (79, 38)
    parts = [
        Part("Torso", "", (50, 62), 5, [torso_shape("green"), torso_shape("quilted"), torso_shape("brigandine")], "Armor"),
        Part("Tabard", "Torso", (50, 38), 5, [tabard()], owner=True),
        Part("Quiver", "Torso", (42, 45), 1, [quiver()]),
        Part("LegBack", "Torso", (46, 64), 2, [leg((46, 64), (42, 80), (37, 96), GREEN_DARK)]),
        Part("ArmBack", "Torso", (55, 38), 3, [limb([(55, 38), (67, 38), bow_hand], GREEN_DARK, 6.5, SKIN)]),
        Part("LegFront", "Torso", (54, 64), 4, [leg((54, 64), (58, 80), (62, 96), "#4a5a32")]),
        Part("Head", "Torso", (51, 36), 6, [head_shape(52, 24, "#6b4a2a")]),
        Part("Helmet", "Head", (51, 36), 7, [helmet_shape(k, 52, 24, GREEN) for k in ("hood", "padded", "sallet")],
             "Helmet"),
        Part("Weapon", "ArmBack", bow_hand, 8, [bow(k, bow_hand, draw_hand) for k in ("short", "long", "recurve")],
             "Weapon"),
        # The arrow on the string: its own part on the bow, hidden from the release to the end of a shot.
        Part("NockedArrow", "Weapon", bow_hand, 9, [nocked_arrow(bow_hand, draw_hand)], base="nocked_arrow"),
        Part("ArmFront", "Torso", (47, 39), 10, [limb([(47, 39), (37, 38), draw_hand], GREEN, 6.5, SKIN)]),
    ]
    return parts


def nocked_arrow(hand, draw):
    """The arrow on the string, from the drawing hand past the bow hand: shaft, head and fletching."""
    hx, hy = hand
    s = Shape()
    s.path(f"M{fmt(draw[0] - 2)},{fmt(draw[1])} L{fmt(hx + 8)},{fmt(hy - 0.5)}", "none", 1.6, WOOD_DARK)
    s.path(f"M{fmt(hx + 8)},{fmt(hy - 3)} L{fmt(hx + 13)},{fmt(hy - 0.5)} L{fmt(hx + 8)},{fmt(hy + 2)}Z", STEEL, 1.1)
    s.path(f"M{fmt(draw[0] + 4)},{fmt(draw[1] - 3)} L{fmt(draw[0] + 1)},{fmt(draw[1])} L{fmt(draw[0] + 4)},"
           f"{fmt(draw[1] + 3)}", "none", 1.6, RED)
    return s


def bow(kind, hand, draw):
    hx, hy = hand
    s = Shape()
    half = {"short": 26, "long": 38, "recurve": 27}[kind]
    top, bot = (hx - 6, hy - half), (hx - 6, hy + half)
    # string from both tips to the drawing hand (the arrow on it is the part "NockedArrow")
    s.line([top, draw, bot], PARCH, 1.0)
    if kind == "recurve":
        d = (f"M{fmt(top[0] + 4)},{fmt(top[1] - 2)} Q{fmt(top[0] - 1)},{fmt(top[1] + 4)} {fmt(hx + 1)},{fmt(hy - half * 0.55)} "
             f"Q{fmt(hx + 6)},{fmt(hy - 6)} {fmt(hx + 1)},{fmt(hy)} Q{fmt(hx + 6)},{fmt(hy + 6)} "
             f"{fmt(hx + 1)},{fmt(hy + half * 0.55)} Q{fmt(bot[0] - 1)},{fmt(bot[1] - 4)} {fmt(bot[0] + 4)},{fmt(bot[1] + 2)}")
        s.path(d, "none", 6.0, INK)
        s.path(d, "none", 3.6, "#4a2f1c")
        s.circle(top[0] + 4, top[1] - 2, 2.0, GOLD, 1.0)
        s.circle(bot[0] + 4, bot[1] + 2, 2.0, GOLD, 1.0)
        s.rect(hx - 1.5, hy - 5, 5, 10, PARCH, 1.2, 1.5)
    else:
        ctrl = 2 * (hx + 1) - top[0]
        d = f"M{fmt(top[0])},{fmt(top[1])} Q{fmt(ctrl)},{fmt(hy)} {fmt(bot[0])},{fmt(bot[1])}"
        s.path(d, "none", 5.6, INK)
        s.path(d, "none", 3.4, WOOD if kind == "short" else "#b8874f")
        s.rect(hx - 1.5, hy - 4, 5, 8, LEATHER_DARK, 1.1, 1.5)
    return s


# Mounted rigs: ground on y = 150, the horse centred near x = 80, facing +x.

def horse_body(coat, dark, blanket):
    s = Shape()
    s.path("M44,90 Q60,77 90,80 Q112,80 122,90 Q129,104 117,114 Q96,122 70,118 Q50,116 44,104Z", coat, 2.4)
    s.path("M60,112 Q84,118 108,112", "none", 2.0, dark)
    # the saddle cloth and the saddle are a part of their own (saddle_cloth)
    return s


def horse_head(coat, dark, bridle=LEATHER_DARK, plume=None):
    s = Shape()
    s.path("M106,86 Q112,66 124,54 L132,47 Q136,40 141,42 L146,46 L160,68 Q163,77 155,80 Q147,81 141,74 "
           "L136,72 Q130,84 128,100 Z", coat, 2.4)
    s.path("M108,82 Q114,62 130,48 L134,44 Q124,52 118,64 Q113,74 112,88Z", dark, 1.4)  # mane
    s.path("M136,44 L134,33 L141,41Z", dark, 1.5)  # ear
    s.circle(143, 53, 1.8, INK, 0)
    s.circle(157, 73, 1.2, INK, 0)
    s.path("M139,47 L150,72 M141,60 L158,70 M150,72 Q154,76 157,77", "none", 1.6, bridle)
    s.path("M150,72 Q124,78 102,80", "none", 1.2, bridle)  # rein to the rider
    if plume:
        s.path("M136,44 Q134,32 126,30 Q132,36 133,44Z", plume, 1.3)
    return s


def horse_leg(top, knee, hoof, coat, dark):
    s = limb([top, knee, hoof], coat, 8.0)
    hx, hy = hoof
    s.path(f"M{fmt(hx - 4.5)},{fmt(hy - 2)} L{fmt(hx + 4.5)},{fmt(hy - 2)} L{fmt(hx + 5.5)},{fmt(hy + 3)} "
           f"L{fmt(hx - 4.5)},{fmt(hy + 3)}Z", dark, 1.6)
    return s


def horse_croup(kind, coat, dark, cloth, trim):
    s = Shape()
    tail = Shape()
    tail.path("M42,88 Q26,96 30,132 Q34,124 36,118 Q38,124 40,130 Q38,108 46,96Z", dark, 1.8)
    if kind in ("bare", "bare_grey"):
        s.add(tail)
        s.path("M40,90 Q46,78 66,78 L72,82 L74,110 Q62,118 48,112 Q38,102 40,90Z", coat, 2.4)
        s.path("M50,84 Q62,82 70,90", "none", 1.6, dark)
        s.path("M68,80 L72,100", "none", 2.0, dark)  # where the saddle cloth lies on
    elif kind in ("caparison", "caparison_gold"):
        s.add(tail)
        d = ("M38,90 Q44,76 66,77 L74,80 L76,128 L70,124 L64,129 L58,124 L52,129 L46,124 L40,128 Q36,110 38,90Z")
        s.path(d, cloth, 2.4)
        s.path("M40,126 L46,121 L52,126 L58,121 L64,126 L70,121 L75,125", "none", 2.2, trim)
        s.path("M52,86 Q60,98 54,110 M64,84 Q70,100 66,114", "none", 1.3, dark if kind == "caparison" else GOLD_DARK)
        if kind == "caparison_gold":
            s.circle(58, 100, 6, trim, 1.6)
            s.circle(58, 100, 2.5, cloth, 0)
    elif kind in ("barded", "barded_gold"):
        s.add(tail)
        d = ("M38,92 Q42,84 50,84 L74,84 L76,130 L70,125 L64,130 L58,125 L52,130 L46,125 L40,130 Q36,110 38,92Z")
        s.path(d, cloth, 2.4)
        s.path("M40,128 L46,122 L52,128 L58,122 L64,128 L70,122 L75,126", "none", 2.2, trim)
        s.path("M38,92 Q42,74 66,76 L75,80 L75,92 Q56,88 38,96Z", STEEL, 2.2)
        s.path("M44,84 Q56,78 72,82 M41,90 Q56,84 74,88", "none", 1.2, STEEL_DARK)
        s.path("M48,80 L48.1,80 M56,78.5 L56.1,78.5 M64,78.5 L64.1,78.5", "none", 2.0, STEEL_LIGHT)
        if kind == "barded_gold":
            s.circle(57, 108, 6.5, trim, 1.6)
            s.circle(57, 108, 2.8, RED, 0)
    else:
        raise ValueError(kind)
    return s


def rider_torso(kind):
    """A rider's body armour: shoulders y 50, seat y 80; the skirt falls over the saddle."""
    s = Shape()
    base = "M73,51 Q84,46 94,51 L94,72 L98,86 L70,86 L74,72Z"
    if kind == "tunic":
        s.path(base, CLOTH, 2.2)
        belt(s, 73, 95, 70)
    elif kind == "mail":
        s.path(base, STEEL, 2.2)
        mail_rings(s, 73, 95, 53, 84)
        belt(s, 73, 95, 70)
    elif kind == "plates":
        s.path(base, STEEL, 2.2)
        mail_rings(s, 71, 97, 76, 84)
        s.path("M75,52 L93,52 L94,74 L74,74Z", BLUE, 1.8)
        for y in (58, 64, 70):
            s.path(" ".join(f"M{x},{y} L{x + 0.1},{y}" for x in (78, 82, 86, 90)), "none", 2.0, GOLD_LIGHT)
        s.path("M71,57 Q72,48 80,49 L80,57Z M96,57 Q95,48 88,49 L88,57Z", STEEL_LIGHT, 1.6)
        belt(s, 73, 95, 73, GOLD_LIGHT)
    elif kind in ("lord_surcoat", "lord_gilded", "lord_plate"):
        field = {"lord_surcoat": RED, "lord_gilded": RED, "lord_plate": BLUE}[kind]
        s.path(base, STEEL if kind != "lord_surcoat" else STEEL, 2.2)
        mail_rings(s, 71, 97, 53, 62)
        s.path("M74,56 L94,56 L95,72 L98,86 L70,86 L73,72Z", field, 2.0)
        s.path("M84,58 L84,84", "none", 2.6, GOLD if kind != "lord_plate" else GOLD_LIGHT)
        s.path("M76,66 L92,66", "none", 2.6, GOLD if kind != "lord_plate" else GOLD_LIGHT)
        if kind != "lord_surcoat":
            s.path("M70,58 Q71,47 80,48 L80,58Z M97,58 Q96,47 88,48 L88,58Z",
                   GOLD if kind == "lord_gilded" else STEEL_LIGHT, 1.6)
            s.path("M72,86 L96,86", "none", 2.2, GOLD)
        belt(s, 73, 95, 73, GOLD_LIGHT)
    else:
        raise ValueError(kind)
    return s


def rider_leg(hose, boot):
    s = limb([(86, 80), (97, 93), (95, 108)], hose, 7.5)
    s.path("M90,105 L99,105 Q103,109 104,113 L90,113Z", boot, 1.6)
    s.path("M91,104 L89,116 L101,116 L100,112", "none", 1.5, STEEL_DARK)  # stirrup
    return s


def lord_cape():
    s = Shape()
    s.path("M80,50 Q68,54 56,64 Q46,72 38,84 Q50,88 60,84 Q54,90 64,90 Q74,84 80,72 Q84,62 82,52Z", RED, 2.0)
    s.path("M74,56 Q60,66 48,80 M78,64 Q70,76 62,86", "none", 1.2, "#6a1e16")
    s.path("M80,50 Q68,54 56,64", "none", 2.0, GOLD)
    return s


def mounted(kind):
    lord = kind == "lord"
    coat, dark = (GREY_HORSE, GREY_HORSE_DARK) if lord else (HORSE, HORSE_DARK)
    blanket = RED if lord else BLUE
    hand_w = (72, 62)
    up = unit((-0.3, -1))
    croups = ([horse_croup(k, coat, dark, c, t) for k, c, t in
               (("bare_grey", RED, GOLD), ("barded", RED, GOLD), ("barded_gold", BLUE, GOLD))]
              if lord else
              [horse_croup(k, coat, dark, c, t) for k, c, t in
               (("bare", BLUE, GOLD), ("caparison", BLUE, PARCH), ("barded", RED, GOLD))])
    helmets = ("crown", "crowned", "kingly") if lord else ("nasal", "great_plain", "great")
    armours = ("lord_surcoat", "lord_gilded", "lord_plate") if lord else ("tunic", "mail", "plates")
    shields = ("lord", "lord_gold", "lord_great") if lord else ("round", "kite", "great_heater")
    weapons = ("long_sword", "gilded_sword", "gilded_mace") if lord else ("light_spear", "lance", "knight_lance")
    parts = [
        Part("HorseBody", "", (82, 100), 2, [horse_body(coat, dark, blanket)]),
        Part("HorseLegBackFar", "HorseBody", (52, 106), 1, [horse_leg((52, 106), (46, 128), (48, 146), dark, INK)]),
        Part("HorseLegFrontFar", "HorseBody", (108, 106), 1,
             [horse_leg((108, 106), (112, 128), (108, 146), dark, INK)]),
        Part("HorseHead", "HorseBody", (114, 90), 3, [horse_head(coat, dark, GOLD_DARK if lord else LEATHER_DARK,
                                                                 BLUE_LIGHT if lord else None)]),
        Part("SaddleCloth", "HorseBody", (84, 80), 3, [saddle_cloth()], owner=True),
        Part("HorseLegBackNear", "HorseBody", (60, 106), 4, [horse_leg((60, 106), (64, 128), (58, 146), coat, INK)]),
        Part("HorseLegFrontNear", "HorseBody", (116, 106), 4,
             [horse_leg((116, 106), (126, 124), (128, 146), coat, INK)]),
        Part("HorseCroup", "HorseBody", (58, 92), 8 if lord else 6, croups, "HorseCroup"),
        Part("Torso", "HorseBody", (84, 80), 9, [rider_torso(k) for k in armours], "Armor"),
        Part("ArmBack", "Torso", (89, 54), 5, [limb([(89, 54), (95, 63), (100, 66)], CLOTH_DARK, 6.5, SKIN)]),
        Part("RiderLeg", "Torso", (86, 80), 7, [rider_leg("#5a4a36" if not lord else "#3a3040", LEATHER_DARK)]),
        Part("Head", "Torso", (85, 50), 10, [head_shape(86, 38, "#6b4a2a" if lord else CLOTH_DARK)]),
        Part("Helmet", "Head", (85, 50), 11, [helmet_shape(k, 86, 38, BLUE_LIGHT if lord else RED) for k in helmets],
             "Helmet"),
        Part("Shield", "ArmBack", (100, 66), 12, [painted_shield(k, 104, 70, 0.9) for k in shields], owner=True),
        Part("Weapon", "ArmFront", hand_w, 13, [weapon_shape(k, hand_w, up) for k in weapons], "Weapon"),
        Part("ArmFront", "Torso", (80, 53), 14, [limb([(80, 53), (74, 58), hand_w], RED if lord else CLOTH, 6.5, SKIN)]),
    ]
    if lord:
        parts.insert(9, Part("Cape", "Torso", (78, 54), 7, [for_owner(lord_cape(), RED)], owner=True))
    return parts


# ---------------------------------------------------------------- writing

RIGS = [
    # type, rig name (folder), figure origin in the frame (feet centre), builder, shield part, mantle part
    (0, "infantry", (50, 100), infantry, "Shield", "Mantle"),
    (1, "archer", (50, 100), archer, None, None),
    (2, "cavalry", (82, 150), lambda: mounted("cavalry"), "Shield", None),
    (3, "lord", (82, 150), lambda: mounted("lord"), "Shield", None),
]


def r3(v):
    return round(v, 4)


def parents_first(parts):
    done, out = set(), []
    while len(out) < len(parts):
        ready = [p for p in parts if p.name not in done and (not p.parent or p.parent in done)]
        if not ready:
            raise ValueError("parts form a cycle or name an unknown parent")
        for p in ready:
            done.add(p.name)
            out.append(p)
    return out


def build(type_index, rig, origin, parts, shield, mantle):
    folder = f"units/{rig}"
    parts = parents_first(parts)
    joints = {p.name: p.joint for p in parts}
    out_parts = []
    shield_sprites = []
    for p in parts:
        box = rounded(union([v.box for v in p.variants]))
        w, h = box[2] - box[0], box[3] - box[1]
        names = []
        for i, v in enumerate(p.variants):
            stem = f"{p.base}_{i}" if (p.category or p.name == shield) else p.base
            save(f"{folder}/{stem}", svg_doc(box, v.body(), "\n".join(v.defs)))
            names.append(f"{folder}/{stem}")
        jx, jy = p.joint
        px, py = joints[p.parent] if p.parent else origin
        entry = {
            "name": p.name,
            "parent": p.parent,
            "offset": [r3((jx - px) / SCALE), r3(-(jy - py) / SCALE)],
            "pivot": [r3((jx - box[0]) / w), r3((box[3] - jy) / h)],
            "size": [r3(w / SCALE), r3(h / SCALE)],
            "order": p.order,
            "sprite": names[0],
        }
        if p.category:
            entry["category"] = p.category
            entry["label"] = "0"
            entry["labels"] = {str(i): n for i, n in enumerate(names)}
        if p.owner:
            entry["ownerColour"] = True
        if p.name == shield:
            shield_sprites = names
        out_parts.append(entry)
    top = min(rounded(union([v.box for v in p.variants]))[1] for p in parts)
    rec = {"type": type_index, "rig": rig, "height": r3((origin[1] - top) / SCALE), "parts": out_parts}
    if shield:
        rec["shield"] = {"part": shield, "sprites": shield_sprites}
    if mantle:
        rec["mantle"] = mantle
    return rec


def main():
    rigs = []
    for type_index, rig, origin, builder, shield, mantle in RIGS:
        rigs.append(build(type_index, rig, origin, builder(), shield, mantle))
    path = os.path.join(ROOT, "data", "units", "rigs.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(manifest_text(rigs))


def manifest_text(rigs):
    """One line per part, so a change to the art shows as a small change of the manifest."""
    out = ['{"rigs": [']
    for i, r in enumerate(rigs):
        head = {k: v for k, v in r.items() if k not in ("parts", "shield", "mantle")}
        out.append(" {" + json.dumps(head)[1:-1] + ",")
        if "mantle" in r:
            out.append(f'  "mantle": {json.dumps(r["mantle"])},')
        if "shield" in r:
            out.append(f'  "shield": {json.dumps(r["shield"])},')
        out.append('  "parts": [')
        out.append(",\n".join("   " + json.dumps(p) for p in r["parts"]))
        out.append("  ]}" + ("," if i + 1 < len(rigs) else ""))
    out.append("]}")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    main()
