#!/usr/bin/env python3
"""Writes the economy's flat art: skill icons (one per node of data/tech/skills.json), the skill tree's
frames, veil, price badge and panels, the side menu and the recruitment menu with its unit portraits,
the purchase effects, the lord icon and star badge, and the perk pictures.

The equipment icons reuse the rigs' own shapes, so an icon shows exactly what the skill puts on.
Run by hand from the repository root (after rigs.py):  python3 tools/artgen/ui.py
"""
import json
import math
import os

import preview
import rigs as R
from common import (ROOT, INK, SKIN, STEEL, STEEL_LIGHT, STEEL_DARK, CLOTH, CLOTH_DARK, LEATHER, LEATHER_DARK, WOOD,
                    WOOD_DARK, GOLD, GOLD_LIGHT, GOLD_DARK, PARCH, PARCH_DARK, HORSE, HORSE_DARK, GREY_HORSE,
                    GREY_HORSE_DARK, RED, RED_LIGHT, BLUE, BLUE_LIGHT, GREEN, GREEN_DARK, Shape, fmt, linear, radial,
                    save, stroke, svg_doc)


def fitted(shape, box=(0, 0, 100, 100), area=(10, 8, 90, 78), extra_defs=""):
    """`shape` scaled into `area` of a canvas `box`, keeping its proportions, centred."""
    x0, y0, x1, y1 = shape.box
    ax0, ay0, ax1, ay1 = area
    k = min((ax1 - ax0) / (x1 - x0), (ay1 - ay0) / (y1 - y0))
    tx = (ax0 + ax1) / 2 - k * (x0 + x1) / 2
    ty = (ay0 + ay1) / 2 - k * (y0 + y1) / 2
    body = f'<g transform="translate({tx:.2f},{ty:.2f}) scale({k:.4f})">\n{shape.body()}\n</g>'
    return svg_doc(box, body, "\n".join(shape.defs + ([extra_defs] if extra_defs else [])))


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def poly(s, pts, fill, sw=2.0):
    return R.poly(s, pts, fill, sw)


# ---------------------------------------------------------------- small emblems for icons

def crossed(a, b):
    s = Shape()
    s.add(a).add(b)
    return s


def sword_at(cx, cy, angle_deg, kind="long_sword"):
    a = math.radians(angle_deg)
    return R.weapon_shape(kind, (cx, cy), (math.cos(a), math.sin(a)))


def drum():
    s = Shape()
    s.ellipse(50, 40, 22, 8, PARCH, 2.2)
    s.path("M28,40 L28,66 Q50,78 72,66 L72,40 Q50,52 28,40Z", RED, 2.4)
    s.path("M28,46 L40,64 L50,50 L60,64 L72,46", "none", 2.0, GOLD)
    s.ellipse(50, 40, 22, 8, PARCH, 2.2)
    s.line([(40, 34), (24, 14)], WOOD_DARK, 3.2)
    s.line([(60, 34), (76, 14)], WOOD_DARK, 3.2)
    s.circle(24, 14, 3, PARCH, 1.4)
    s.circle(76, 14, 3, PARCH, 1.4)
    return s


def target_arrow(n_arrows=1):
    s = Shape()
    s.circle(50, 46, 30, PARCH, 2.4)
    s.circle(50, 46, 21, RED, 2.0)
    s.circle(50, 46, 12, PARCH, 2.0)
    s.circle(50, 46, 5, RED, 1.6)
    for k in range(n_arrows):
        dy = (k - (n_arrows - 1) / 2) * 12
        s.line([(50, 46 + dy * 0.4), (90, 22 + dy)], WOOD_DARK, 2.6)
        s.path(f"M{fmt(84)},{fmt(20 + dy)} L{fmt(94)},{fmt(16 + dy)} L{fmt(92)},{fmt(26 + dy)}Z", GREEN, 1.2)
    return s


def horseshoe():
    s = Shape()
    d = "M30,20 L30,50 Q30,80 50,80 Q70,80 70,50 L70,20 L58,20 L58,50 Q58,66 50,66 Q42,66 42,50 L42,20Z"
    s.path(d, STEEL, 2.6)
    for x, y in ((36, 30), (36, 46), (64, 30), (64, 46), (44, 70), (56, 70)):
        s.circle(x, y, 2.0, INK, 0)
    s.path("M24,14 Q50,6 76,14", "none", 2.4, GOLD)
    return s


def banner_emblem(color=RED):
    s = Shape()
    s.line([(30, 8), (30, 92)], WOOD_DARK, 4)
    s.circle(30, 7, 3.5, GOLD, 1.4)
    s.path("M30,12 L76,12 L68,32 L76,52 L30,52Z", color, 2.4)
    poly(s, star_points(50, 32, 10, 4), GOLD, 1.4)
    return s


def sack():
    s = Shape()
    s.path("M30,40 Q22,80 40,84 L64,84 Q80,80 72,40 Q62,32 50,34 Q38,32 30,40Z", PARCH_DARK, 2.4)
    s.path("M36,36 L44,22 L56,22 L66,36", "none", 2.2, WOOD_DARK)
    s.path("M34,40 Q50,46 68,40", "none", 2.4, LEATHER_DARK)
    s.ellipse(72, 74, 14, 9, GOLD_LIGHT, 2.0)  # a cheese
    s.path("M60,72 Q72,64 86,72", "none", 1.6, GOLD_DARK)
    s.path("M16,70 Q18,56 34,58 Q46,60 44,72 Q42,82 28,82 Q16,80 16,70Z", "#c99a5a", 2.0)  # a loaf
    s.path("M22,66 L26,62 M30,66 L34,62", "none", 1.6, "#8a6234")
    return s


def boot_arrows():
    s = Shape()
    s.path("M34,14 L52,14 L52,58 Q72,60 80,70 L80,80 L30,80 Z", LEATHER, 2.4)
    s.path("M30,74 L80,74", "none", 2.0, LEATHER_DARK)
    s.path("M34,24 L52,24", "none", 2.0, LEATHER_DARK)
    for k, y in enumerate((30, 44)):
        s.line([(12, y + 8), (88, y - 14)], WOOD_DARK, 2.4)
        s.path(f"M84,{y - 18} L94,{y - 17} L88,{y - 8}Z", STEEL, 1.2)
    return s


def chest():
    s = Shape()
    s.path("M18,44 L82,44 L82,82 L18,82Z", WOOD, 2.4)
    s.path("M18,44 Q18,22 50,22 Q82,22 82,44Z", WOOD, 2.4)
    s.path("M18,44 L82,44", "none", 3.0, STEEL_DARK)
    for x in (30, 70):
        s.path(f"M{x},24 L{x},82", "none", 3.0, STEEL_DARK)
    s.rect(44, 40, 12, 14, GOLD, 1.8, 2)
    for x, y in ((40, 16), (52, 12), (62, 17)):
        s.circle(x, y, 6, GOLD, 1.6)
    return s


def chevrons():
    s = Shape()
    s.path("M26,10 L74,10 L74,30 L50,44 L26,30Z", RED, 2.4)
    s.path("M30,54 L50,42 L70,54 L70,64 L50,52 L30,64Z", GOLD, 2.0)
    s.path("M30,70 L50,58 L70,70 L70,80 L50,68 L30,80Z", GOLD, 2.0)
    poly(s, star_points(50, 24, 8, 3.2), GOLD_LIGHT, 1.2)
    return s


def formation(kind):
    s = Shape()
    s.rect(8, 8, 84, 72, PARCH_DARK, 2.0, 8)
    if kind == "square":
        for i in range(4):
            for j in range(4):
                if 0 < i < 3 and 0 < j < 3:
                    continue
                s.circle(24 + i * 17, 20 + j * 16, 6, RED, 1.6)
        s.circle(50, 44, 5, BLUE, 1.4)
    elif kind == "phalanx":
        for i in range(5):
            x = 18 + i * 16
            s.line([(x, 70), (x + 10, 14)], WOOD_DARK, 2.2)
            s.path(f"M{x + 8},{16} L{x + 11},{8} L{x + 13},{17}Z", STEEL_LIGHT, 1.0)
            s.path(f"M{x - 6},52 L{x + 6},52 L{x + 6},62 Q{x + 6},68 {x},72 Q{x - 6},68 {x - 6},62Z", RED, 1.6)
    elif kind == "flank":
        for j in range(3):
            s.circle(50, 24 + j * 16, 6, BLUE, 1.6)
        for side in (-1, 1):
            x0 = 50 + side * 34
            s.path(f"M{x0},70 Q{x0},36 {50 + side * 12},24", "none", 6.0, INK)
            s.path(f"M{x0},70 Q{x0},36 {50 + side * 12},24", "none", 3.6, RED)
            s.path(f"M{50 + side * 6},18 L{50 + side * 18},20 L{50 + side * 12},32Z", RED, 1.6)
    return s


def helmet(kind, plume=RED):
    return R.helmet_shape(kind, 50, 50, plume)


def armour(kind):
    return R.torso_shape(kind)


def rider_armour(kind):
    return R.rider_torso(kind)


def horse_head_barded():
    s = R.horse_head(GREY_HORSE, GREY_HORSE_DARK, GOLD_DARK, BLUE_LIGHT)
    s.path("M124,54 L134,46 L146,48 L158,68 L152,72 L140,60 L128,64Z", STEEL, 2.0)  # chamfron
    s.path("M138,50 L148,64", "none", 1.4, STEEL_LIGHT)
    return s


def croup(kind, cloth, trim, coat=HORSE, dark=HORSE_DARK):
    return R.horse_croup(kind, coat, dark, cloth, trim)


def regalia():
    s = Shape()
    s.add(R.helmet_shape("crown", 50, 60))
    s.add(sword_at(22, 88, -60, "gilded_sword"))
    return s


DIAG = R.unit((1, -1))


def icon_for(ident):
    """The picture of one skill node; every id of the committed tree has one."""
    up = (0.0, -1.0)
    table = {
        "inf_drill": lambda: crossed(sword_at(30, 80, -55, "short_sword"), drum()),
        "inf_iron_cap": lambda: helmet("nasal"),
        "inf_spear": lambda: R.weapon_shape("spear", (40, 60), DIAG),
        "inf_mail": lambda: armour("mail"),
        "inf_tower_shield": lambda: R.shield_shape("tower", 50, 50),
        "inf_halberd": lambda: R.weapon_shape("halberd", (40, 60), DIAG),
        "inf_plate": lambda: crossed(armour("plates"), R.helmet_shape("great", 76, 44)),
        "inf_greatsword": lambda: R.weapon_shape("greatsword", (40, 60), DIAG),
        "arc_drill": lambda: target_arrow(1),
        "arc_longbow": lambda: R.bow("long", (60, 50), (34, 50)),
        "arc_padded_cap": lambda: helmet("padded"),
        "arc_quick_draw": lambda: target_arrow(3),
        "arc_gambeson": lambda: armour("quilted"),
        "arc_horn_bow": lambda: R.bow("recurve", (60, 50), (36, 50)),
        "arc_brigandine": lambda: crossed(armour("brigandine"), R.helmet_shape("sallet", 80, 44, GREEN)),
        "cav_riding": lambda: horseshoe(),
        "cav_lance": lambda: R.weapon_shape("lance", (40, 60), DIAG),
        "cav_kite_shield": lambda: R.shield_shape("kite", 50, 50),
        "cav_barding": lambda: croup("caparison", BLUE, PARCH),
        "cav_great_helm": lambda: helmet("great_plain"),
        "cav_destrier": lambda: croup("barded", RED, GOLD),
        "cav_knight": lambda: crossed(R.weapon_shape("knight_lance", (20, 80), DIAG),
                                      R.helmet_shape("great", 62, 66)),
        "lord_retinue": lambda: banner_emblem(BLUE),
        "lord_mail": lambda: crossed(rider_armour("lord_gilded"), R.helmet_shape("crowned", 110, 66)),
        "lord_blade": lambda: crossed(R.shield_shape("lord_gold", 60, 56), sword_at(30, 86, -62, "gilded_sword")),
        "lord_charger": lambda: croup("barded", RED, GOLD, GREY_HORSE, GREY_HORSE_DARK),
        "lord_regalia": lambda: crossed(R.helmet_shape("kingly", 50, 50, BLUE_LIGHT), Shape()),
        "army_rations": lambda: sack(),
        "army_skirmish": lambda: boot_arrows(),
        "army_quartermaster": lambda: chest(),
        "army_veterans": lambda: chevrons(),
        "form_square": lambda: formation("square"),
        "form_phalanx": lambda: formation("phalanx"),
        "form_flank_strike": lambda: formation("flank"),
    }
    if ident not in table:
        raise SystemExit(f"no icon drawn for skill node '{ident}': add one to tools/artgen/ui.py")
    return table[ident]()


def skill_icons():
    with open(os.path.join(ROOT, "data", "tech", "skills.json")) as f:
        ids = [s["id"] for s in json.load(f)["skills"]]
    for ident in ids:
        save(f"skills/{ident}", fitted(icon_for(ident)))
    return ids


# ---------------------------------------------------------------- frames and panels

PARCH_GRAD = (f'<linearGradient id="parch" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{PARCH}"/>'
              f'<stop offset="1" stop-color="{PARCH_DARK}"/></linearGradient>')
WOOD_GRAD = ('<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7a5434"/>'
             '<stop offset="1" stop-color="#5a3b22"/></linearGradient>')
GOLD_GRAD = (f'<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{GOLD_LIGHT}"/>'
             f'<stop offset="1" stop-color="{GOLD}"/></linearGradient>')


def studs(w, h, inset, r=None):
    r = r or max(3, min(w, h) * 0.012)
    return "\n".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}" fill="{GOLD}" {stroke(r * 0.35)}/>'
                     for x, y in ((inset, inset), (w - inset, inset), (inset, h - inset), (w - inset, h - inset)))


def parchment_panel(w, h, border=None, title_band=False, wood=False):
    """A parchment sheet with an ink rim, an inner rule and gold studs; `wood` frames it in a board."""
    b = border or max(6, min(w, h) * 0.03)
    parts = []
    defs = [PARCH_GRAD]
    if wood:
        defs.append(WOOD_GRAD)
        parts.append(f'<rect x="{fmt(b * 0.3)}" y="{fmt(b * 0.3)}" width="{fmt(w - b * 0.6)}" height="{fmt(h - b * 0.6)}" '
                     f'rx="{fmt(b * 1.2)}" fill="url(#wood)" {stroke(b * 0.35)}/>')
        inner = b * 1.6
        parts.append(f'<rect x="{fmt(inner)}" y="{fmt(inner)}" width="{fmt(w - 2 * inner)}" height="{fmt(h - 2 * inner)}" '
                     f'rx="{fmt(b * 0.6)}" fill="url(#parch)" {stroke(b * 0.25)}/>')
        rule = inner + b * 0.6
    else:
        parts.append(f'<rect x="{fmt(b * 0.4)}" y="{fmt(b * 0.4)}" width="{fmt(w - b * 0.8)}" height="{fmt(h - b * 0.8)}" '
                     f'rx="{fmt(b * 1.4)}" fill="url(#parch)" {stroke(b * 0.45)}/>')
        rule = b * 1.5
    parts.append(f'<rect x="{fmt(rule)}" y="{fmt(rule)}" width="{fmt(w - 2 * rule)}" height="{fmt(h - 2 * rule)}" '
                 f'rx="{fmt(b * 0.6)}" fill="none" stroke="{INK}" stroke-opacity="0.4" stroke-width="{fmt(b * 0.18)}"/>')
    if title_band:
        band = min(h * 0.1, 118)
        parts.append(f'<rect x="{fmt(rule)}" y="{fmt(rule)}" width="{fmt(w - 2 * rule)}" height="{fmt(band)}" '
                     f'rx="{fmt(b * 0.6)}" fill="{PARCH_DARK}" fill-opacity="0.7"/>')
        parts.append(f'<path d="M{fmt(rule)},{fmt(rule + band)} L{fmt(w - rule)},{fmt(rule + band)}" '
                     f'stroke="{GOLD_DARK}" stroke-width="{fmt(b * 0.25)}"/>')
    parts.append(studs(w, h, rule if not wood else b * 0.95))
    return svg_doc((0, 0, w, h), "\n".join(parts), "\n".join(defs))


def button(w, h, fill_top, fill_bottom, rim=INK, ident="btn"):
    grad = (f'<linearGradient id="{ident}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{fill_top}"/>'
            f'<stop offset="1" stop-color="{fill_bottom}"/></linearGradient>')
    r = h * 0.3
    body = (f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 6)}" rx="{fmt(r)}" fill="url(#{ident})" {stroke(4, rim)}/>\n'
            f'<rect x="10" y="9" width="{fmt(w - 20)}" height="{fmt(h * 0.3)}" rx="{fmt(h * 0.15)}" fill="#ffffff" fill-opacity="0.18"/>\n'
            f'<rect x="9" y="9" width="{fmt(w - 18)}" height="{fmt(h - 18)}" rx="{fmt(r * 0.7)}" fill="none" stroke="{GOLD_LIGHT}" '
            'stroke-opacity="0.55" stroke-width="2"/>')
    return svg_doc((0, 0, w, h), body, grad)


def skill_tree_art():
    # node frame: a gilded medallion square (92 px in the tree); the icon sits inside
    save("menus/skill_node", svg_doc((0, 0, 100, 100),
         f'<rect x="3" y="3" width="94" height="94" rx="16" fill="url(#gold)" {stroke(3)}/>\n'
         f'<rect x="10" y="10" width="80" height="80" rx="11" fill="url(#parch)" {stroke(2)}/>\n'
         f'<rect x="13" y="13" width="74" height="74" rx="9" fill="none" stroke="{GOLD_DARK}" stroke-opacity="0.5" stroke-width="1.5"/>',
         GOLD_GRAD + PARCH_GRAD))
    # veil over a locked node: frosted dark glass with a padlock
    save("menus/skill_veil", svg_doc((0, 0, 100, 100),
         '<rect x="3" y="3" width="94" height="94" rx="16" fill="#2a2420" fill-opacity="0.72"/>\n'
         '<path d="M12,34 Q34,22 52,34 Q70,46 88,34 M12,60 Q30,50 50,60 Q70,70 88,58" fill="none" stroke="#d8d2c4" '
         'stroke-opacity="0.22" stroke-width="7" stroke-linecap="round"/>\n'
         f'<path d="M40,46 L40,38 Q40,28 50,28 Q60,28 60,38 L60,46" fill="none" stroke="{STEEL_LIGHT}" stroke-width="5"/>\n'
         f'<rect x="34" y="45" width="32" height="24" rx="4" fill="{STEEL}" {stroke(2.5)}/>\n'
         f'<circle cx="50" cy="55" r="3.4" fill="{INK}"/>\n<path d="M50,56 L50,63" stroke="{INK}" stroke-width="2.6"/>'))
    # price badge (84 x 34): a dark plate with a gold rim and coin studs
    save("menus/skill_badge", svg_doc((0, 0, 84, 34),
         f'<rect x="2" y="2" width="80" height="30" rx="15" fill="#2b2219" fill-opacity="0.9" {stroke(1.5)}/>\n'
         f'<rect x="4.5" y="4.5" width="75" height="25" rx="12.5" fill="none" stroke="{GOLD}" stroke-width="2"/>\n'
         f'<circle cx="12" cy="17" r="4.5" fill="{GOLD}" {stroke(1)}/>\n<circle cx="72" cy="17" r="4.5" fill="{GOLD}" {stroke(1)}/>'))
    save("menus/skill_tree", parchment_panel(1400, 860, 14))
    save("menus/skill_description", parchment_panel(420, 1000, 12, title_band=True))
    save("menus/skill_buy", button(260, 86, "#6f9a48", GREEN_DARK, ident="buy"))
    save("menus/skill_no_money", button(300, 86, "#a8a29a", "#6e6860", ident="nomoney"))
    save("menus/param_panel", parchment_panel(430, 800, 12, title_band=True))
    save("menus/formation_page", parchment_panel(760, 760, 14, title_band=True))


def side_menu_art():
    save("menus/side_menu", parchment_panel(1560, 1056, 22, wood=True))
    # the button: a closed book with a star, on a wax-red disc corner
    save("menus/side_menu_button", svg_doc((0, 0, 128, 112),
         f'<rect x="6" y="6" width="116" height="100" rx="22" fill="url(#wood)" {stroke(4)}/>\n'
         f'<path d="M30,24 L60,30 L60,88 L30,82Z" fill="{RED}" {stroke(3)}/>\n'
         f'<path d="M98,24 L68,30 L68,88 L98,82Z" fill="{RED}" {stroke(3)}/>\n'
         f'<path d="M60,30 Q64,26 68,30 L68,88 Q64,92 60,88Z" fill="{RED_LIGHT}" {stroke(2.5)}/>\n'
         f'<path d="M36,36 L54,40 M36,48 L54,52 M36,60 L54,64" stroke="{GOLD}" stroke-width="2.5" stroke-linecap="round"/>\n'
         '<path d="' + "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in star_points(83, 55, 12, 5)) + f'Z" fill="{GOLD}" {stroke(2)}/>',
         WOOD_GRAD))
    save("menus/close", svg_doc((0, 0, 86, 86),
         f'<circle cx="43" cy="43" r="38" fill="url(#wax)" {stroke(4)}/>\n'
         f'<path d="M29,29 L57,57 M57,29 L29,57" stroke="{PARCH}" stroke-width="9" stroke-linecap="round"/>',
         radial("wax", 36, 34, 56, [(0, RED_LIGHT, None), (1, RED, None)])))


def portrait(rig_name):
    """A unit in its starting kit, assembled from the rig as the game assembles it."""
    rig = preview.load()[rig_name]
    body = preview.figure(rig, {}, 0)
    h = rig["height"] * 100
    wide = rig["type"] >= 2
    w = 170 if wide else 110
    # square canvas around the figure, feet near the bottom
    side = max(w, h) + 8
    return svg_doc((-side / 2, -side + 4, side / 2, 4), body)


def recruit_art():
    save("menus/recruit_menu", parchment_panel(800, 250, 10, wood=True))
    save("menus/recruit_button", svg_doc((0, 0, 176, 214),
         f'<rect x="3" y="3" width="170" height="208" rx="18" fill="url(#gold)" {stroke(3.5)}/>\n'
         f'<rect x="10" y="10" width="156" height="194" rx="13" fill="url(#sky)" {stroke(2)}/>\n'
         f'<path d="M10,150 Q88,136 166,150 L166,191 Q166,204 153,204 L23,204 Q10,204 10,191Z" fill="#8aa06a"/>\n'
         f'<rect x="10" y="10" width="156" height="194" rx="13" fill="none" {stroke(2)}/>',
         GOLD_GRAD + linear("sky", 0, 10, 0, 204, [(0, "#f4ead2"), (1, "#d9c69a")])))
    # a light plate: the price is written on it in ink
    save("menus/price_plate", svg_doc((0, 0, 148, 44),
         f'<rect x="2" y="2" width="144" height="40" rx="20" fill="url(#parch)" {stroke(2.5)}/>\n'
         f'<rect x="6" y="6" width="136" height="32" rx="16" fill="none" stroke="{GOLD_DARK}" stroke-width="2"/>',
         PARCH_GRAD))
    # the tab's plate, and its chevron apart: it points where a press moves the strip
    save("menus/recruit_tab", svg_doc((0, 0, 50, 120),
         f'<path d="M2,4 L34,4 Q48,4 48,18 L48,102 Q48,116 34,116 L2,116Z" fill="url(#wood)" {stroke(3)}/>',
         WOOD_GRAD))
    for name, d in (("recruit_tab_out", "M18,42 L32,60 L18,78"), ("recruit_tab_away", "M32,42 L18,60 L32,78")):
        save(f"menus/{name}", svg_doc((0, 0, 50, 120),
             f'<path d="{d}" fill="none" stroke="{GOLD}" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>'))
    for rig_name, art in (("infantry", "infantry"), ("archer", "archer"), ("cavalry", "cavalry"), ("lord", "lord")):
        save(f"menus/recruit_{art}", portrait(rig_name))


# ---------------------------------------------------------------- purchase effects, lords, perks

def purchase_effect(emblem, ident):
    """A gold burst with the unit's emblem and a rising chevron; the campaign fades and lifts it."""
    rays = []
    for i in range(12):
        a = math.radians(i * 30)
        r0, r1 = 30, 46 if i % 2 == 0 else 40
        rays.append(f"M{fmt(50 + r0 * math.cos(a))},{fmt(50 + r0 * math.sin(a))} L{fmt(50 + r1 * math.cos(a))},{fmt(50 + r1 * math.sin(a))}")
    body = (f'<circle cx="50" cy="50" r="48" fill="url(#glow{ident})"/>\n'
            f'<path d="{" ".join(rays)}" stroke="{GOLD_LIGHT}" stroke-width="4" stroke-linecap="round"/>\n'
            f'<circle cx="50" cy="50" r="28" fill="{PARCH}" {stroke(3)}/>\n'
            f'<circle cx="50" cy="50" r="24" fill="none" stroke="{GOLD}" stroke-width="2.5"/>\n')
    e = emblem
    x0, y0, x1, y1 = e.box
    k = min(34 / (x1 - x0), 34 / (y1 - y0))
    tx, ty = 50 - k * (x0 + x1) / 2, 50 - k * (y0 + y1) / 2
    body += f'<g transform="translate({tx:.2f},{ty:.2f}) scale({k:.4f})">{e.body()}</g>\n'
    body += (f'<path d="M40,14 L50,4 L60,14 L55,14 L50,9 L45,14Z" fill="{GOLD}" {stroke(1.5)}/>\n'
             f'<path d="M74,28 L80,22 L86,28 L80,34Z" fill="{GOLD_LIGHT}"/><path d="M14,30 L19,25 L24,30 L19,35Z" fill="{GOLD_LIGHT}"/>')
    defs = radial(f"glow{ident}", 50, 50, 48, [(0, "#fff2c4", "0.95"), (0.6, "#f3d374", "0.55"), (1, "#f3d374", "0")])
    return svg_doc((0, 0, 100, 100), body, defs)


def effects():
    save("fx/purchase_infantry", purchase_effect(R.helmet_shape("nasal", 50, 50), "i"))
    save("fx/purchase_archer", purchase_effect(R.bow("short", (60, 50), (36, 50)), "a"))
    save("fx/purchase_cavalry", purchase_effect(R.horse_head(HORSE, HORSE_DARK), "c"))
    save("fx/purchase_lord", purchase_effect(R.helmet_shape("crown", 50, 50), "l"))


def lord_art():
    # the lord's icon: crowned head on a red shield
    s = Shape()
    s.path("M14,10 L86,10 L86,50 Q86,80 50,94 Q14,80 14,50Z", RED, 3)
    s.path("M20,16 L80,16 L80,50 Q80,75 50,88 Q20,75 20,50Z", "none", 2, GOLD)
    s.add(R.head_shape(50, 54, "#6b4a2a"))
    s.add(R.helmet_shape("crown", 50, 54))
    save("lords/lord_icon", fitted(s, area=(6, 4, 94, 96)))
    # the star badge with room for the level number in its middle
    body = ('<path d="' + "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in star_points(50, 52, 47, 24)) +
            f'Z" fill="url(#gold)" {stroke(4)}/>\n'
            f'<circle cx="50" cy="54" r="20" fill="#2b2219" fill-opacity="0.85" stroke="{GOLD_DARK}" stroke-width="2.5"/>')
    save("lords/star_badge", svg_doc((0, 0, 100, 100), body, GOLD_GRAD))


def perk_frame(emblem, ident, ring=GOLD):
    s = Shape()
    s.circle(50, 50, 46, PARCH, 3)
    s.circle(50, 50, 40, "none", 3, ring)
    x0, y0, x1, y1 = emblem.box
    k = min(52 / (x1 - x0), 52 / (y1 - y0))
    tx, ty = 50 - k * (x0 + x1) / 2, 50 - k * (y0 + y1) / 2
    s.raw(f'<g transform="translate({tx:.2f},{ty:.2f}) scale({k:.4f})">{emblem.body()}</g>', (2, 2, 98, 98))
    save(f"lords/{ident}", svg_doc((0, 0, 100, 100), s.body()))


def heart():
    s = Shape()
    s.path("M50,86 Q14,60 14,36 Q14,16 32,16 Q44,16 50,30 Q56,16 68,16 Q86,16 86,36 Q86,60 50,86Z", RED, 3)
    s.path("M28,30 Q30,22 38,22", "none", 4, RED_LIGHT)
    s.path("M44,46 L56,46 M50,40 L50,52", "none", 4, PARCH)
    return s


def winged_boot():
    s = Shape()
    s.path("M36,14 L56,14 L56,60 Q78,62 86,74 L86,84 L32,84Z", LEATHER, 2.6)
    s.path("M32,78 L86,78", "none", 2, LEATHER_DARK)
    s.path("M36,30 Q14,20 6,30 Q16,32 18,38 Q10,40 8,48 Q22,46 36,44Z", PARCH, 2.2)
    s.path("M12,34 L30,36 M12,44 L30,42", "none", 1.4, PARCH_DARK)
    return s


def swift_blades():
    s = Shape()
    s.add(sword_at(24, 84, -50))
    s.add(sword_at(40, 90, -60))
    for y in (30, 44, 58):
        s.path(f"M62,{y} L90,{y - 6}", "none", 3, STEEL_DARK)
    return s


def perks():
    perk_frame(sword_at(28, 84, -55, "gilded_sword"), "perk_attack")
    perk_frame(R.shield_shape("lord_gold", 50, 50), "perk_defence")
    perk_frame(winged_boot(), "perk_speed_run")
    perk_frame(swift_blades(), "perk_speed_attack")
    perk_frame(heart(), "perk_health")


def main():
    skill_icons()
    skill_tree_art()
    side_menu_art()
    recruit_art()
    effects()
    lord_art()
    perks()


if __name__ == "__main__":
    main()
