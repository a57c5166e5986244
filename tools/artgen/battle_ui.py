#!/usr/bin/env python3
"""Writes the encounter and battle interface art: the pre-battle menu's panel, type boxes, shield and
buttons, the summary panel after a battle, and on the field the deployment boxes (back, frames,
cover pane), the row arrows and the territory bar's frame.

Art that the game tints (the shield, the selected box frame, the row arrows) is drawn in white and
greys, as data/README.md asks. Run by hand from the repository root:  python3 tools/artgen/battle_ui.py
"""
from common import GOLD, GOLD_DARK, GOLD_LIGHT, INK, PARCH, PARCH_DARK, RED, RED_LIGHT, GREEN, GREEN_DARK, fmt, save, stroke, svg_doc
from ui import PARCH_GRAD, WOOD_GRAD, button, parchment_panel


def shield(w=150, h=170):
    """A heater shield in white with an ink rim and a boss, tinted with its owner's colour."""
    d = (f"M{fmt(w * 0.06)},{fmt(h * 0.06)} L{fmt(w * 0.94)},{fmt(h * 0.06)} L{fmt(w * 0.94)},{fmt(h * 0.42)} "
         f"Q{fmt(w * 0.92)},{fmt(h * 0.8)} {fmt(w * 0.5)},{fmt(h * 0.96)} Q{fmt(w * 0.08)},{fmt(h * 0.8)} "
         f"{fmt(w * 0.06)},{fmt(h * 0.42)}Z")
    inner = (f"M{fmt(w * 0.15)},{fmt(h * 0.14)} L{fmt(w * 0.85)},{fmt(h * 0.14)} L{fmt(w * 0.85)},{fmt(h * 0.42)} "
             f"Q{fmt(w * 0.83)},{fmt(h * 0.73)} {fmt(w * 0.5)},{fmt(h * 0.87)} Q{fmt(w * 0.17)},{fmt(h * 0.73)} "
             f"{fmt(w * 0.15)},{fmt(h * 0.42)}Z")
    body = (f'<path d="{d}" fill="#ffffff" {stroke(6)}/>\n'
            f'<path d="{inner}" fill="none" stroke="#9a9a9a" stroke-width="4"/>\n'
            f'<path d="M{fmt(w * 0.5)},{fmt(h * 0.14)} L{fmt(w * 0.5)},{fmt(h * 0.87)}" stroke="#c8c8c8" stroke-width="5"/>')
    return svg_doc((0, 0, w, h), body)


def box_tile(w, h):
    """A small parchment tile with a gold rim: a type box of the menus."""
    r = min(w, h) * 0.14
    body = (f'<rect x="4" y="4" width="{fmt(w - 8)}" height="{fmt(h - 8)}" rx="{fmt(r)}" fill="url(#parch)" {stroke(4)}/>\n'
            f'<rect x="11" y="11" width="{fmt(w - 22)}" height="{fmt(h - 22)}" rx="{fmt(r * 0.7)}" fill="none" '
            f'stroke="{GOLD_DARK}" stroke-opacity="0.7" stroke-width="3"/>')
    return svg_doc((0, 0, w, h), body, PARCH_GRAD)


def box_frame(w, h, selected):
    """The frame over a deployment box: gilded when not selected, white (tinted red) when selected."""
    r = min(w, h) * 0.14
    if selected:
        body = (f'<rect x="5" y="5" width="{fmt(w - 10)}" height="{fmt(h - 10)}" rx="{fmt(r)}" fill="none" '
                f'stroke="#ffffff" stroke-width="10"/>\n'
                f'<rect x="2" y="2" width="{fmt(w - 4)}" height="{fmt(h - 4)}" rx="{fmt(r * 1.1)}" fill="none" {stroke(2.5)}/>')
    else:
        body = (f'<rect x="4" y="4" width="{fmt(w - 8)}" height="{fmt(h - 8)}" rx="{fmt(r)}" fill="none" '
                f'stroke="{GOLD}" stroke-width="6"/>\n'
                f'<rect x="2" y="2" width="{fmt(w - 4)}" height="{fmt(h - 4)}" rx="{fmt(r * 1.1)}" fill="none" {stroke(2.5)}/>')
    return svg_doc((0, 0, w, h), body)


def glass(w, h):
    """The grey cover pane of a box that cannot send: frosted, with a faint diagonal sheen."""
    r = min(w, h) * 0.14
    body = (f'<rect x="6" y="6" width="{fmt(w - 12)}" height="{fmt(h - 12)}" rx="{fmt(r)}" fill="#6f6f6f" fill-opacity="0.78"/>\n'
            f'<path d="M{fmt(w * 0.12)},{fmt(h * 0.62)} L{fmt(w * 0.62)},{fmt(h * 0.12)} L{fmt(w * 0.78)},{fmt(h * 0.12)} '
            f'L{fmt(w * 0.12)},{fmt(h * 0.78)}Z" fill="#ffffff" fill-opacity="0.16"/>')
    return svg_doc((0, 0, w, h), body)


def row_arrow(w=160, h=110):
    """A broad arrow pointing left (the way the player's soldiers walk), white to take a tint."""
    pts = [(4, h / 2), (w * 0.45, 6), (w * 0.45, h * 0.3), (w - 6, h * 0.3), (w - 6, h * 0.7), (w * 0.45, h * 0.7),
           (w * 0.45, h - 6)]
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + "Z"
    body = (f'<path d="{d}" fill="#ffffff" {stroke(6)}/>\n'
            f'<path d="M{fmt(w * 0.5)},{fmt(h * 0.4)} L{fmt(w - 16)},{fmt(h * 0.4)}" stroke="#ffffff" stroke-opacity="0.6" '
            'stroke-width="6" stroke-linecap="round"/>')
    return svg_doc((0, 0, w, h), body)


def bar_frame(w=1000, h=60):
    """A thin wooden rail around the territory bar, open in the middle."""
    body = (f'<rect x="4" y="4" width="{fmt(w - 8)}" height="{fmt(h - 8)}" rx="{fmt(h * 0.35)}" fill="none" '
            f'stroke="url(#wood)" stroke-width="12"/>\n'
            f'<rect x="2" y="2" width="{fmt(w - 4)}" height="{fmt(h - 4)}" rx="{fmt(h * 0.38)}" fill="none" {stroke(3)}/>\n'
            f'<rect x="11" y="11" width="{fmt(w - 22)}" height="{fmt(h - 22)}" rx="{fmt(h * 0.25)}" fill="none" {stroke(2)}/>\n'
            f'<path d="M{fmt(w / 2)},2 L{fmt(w / 2)},{fmt(h - 2)}" stroke="{GOLD_LIGHT}" stroke-width="4"/>')
    return svg_doc((0, 0, w, h), body, WOOD_GRAD)


def count_badge(s=100):
    """A parchment disc with an ink rim: the soldier count on the pre-battle menu's shield, readable on
    every owner's colour."""
    body = (f'<circle cx="{fmt(s / 2)}" cy="{fmt(s / 2)}" r="{fmt(s / 2 - 4)}" fill="{PARCH}" {stroke(4)}/>\n'
            f'<circle cx="{fmt(s / 2)}" cy="{fmt(s / 2)}" r="{fmt(s / 2 - 11)}" fill="none" stroke="{GOLD_DARK}" '
            'stroke-opacity="0.6" stroke-width="2.5"/>')
    return svg_doc((0, 0, s, s), body)


def crossed_swords(s=140):
    """Two swords crossed, the sign between the two armies of the menu."""
    def sword(angle):
        return (f'<g transform="rotate({angle} {s / 2} {s / 2})">'
                f'<path d="M{fmt(s / 2 - 6)},{fmt(s * 0.06)} L{fmt(s / 2 + 6)},{fmt(s * 0.06)} L{fmt(s / 2 + 7)},{fmt(s * 0.7)} '
                f'L{fmt(s / 2 - 7)},{fmt(s * 0.7)}Z" fill="#d7dcdc" {stroke(3)}/>'
                f'<rect x="{fmt(s * 0.3)}" y="{fmt(s * 0.7)}" width="{fmt(s * 0.4)}" height="{fmt(s * 0.07)}" fill="{GOLD}" {stroke(3)}/>'
                f'<rect x="{fmt(s / 2 - 5)}" y="{fmt(s * 0.77)}" width="10" height="{fmt(s * 0.14)}" fill="#7a5c3a" {stroke(3)}/>'
                f'<circle cx="{fmt(s / 2)}" cy="{fmt(s * 0.94)}" r="{fmt(s * 0.04)}" fill="{GOLD}" {stroke(2)}/></g>')
    return svg_doc((0, 0, s, s), sword(40) + "\n" + sword(-40))


def side_tint(w=600, h=1250, bands=12):
    """The enemy side's tint: white bands fading out toward the middle of the field (taken tinted)."""
    bw = w / bands
    body = "\n".join(f'<rect x="{fmt(i * bw)}" y="0" width="{fmt(bw + 0.5)}" height="{h}" fill="#ffffff" '
                     f'fill-opacity="{1 - i / bands:.2f}"/>' for i in range(bands))
    return svg_doc((0, 0, w, h), body)


def pennant(w=70, h=120):
    """A pennant on a pole, white to take the enemy's colour, planted at a row's left entry."""
    body = (f'<path d="M10,6 L10,{h - 4}" stroke="#7a5c3a" stroke-width="6" stroke-linecap="round"/>\n'
            f'<path d="M12,10 L{w - 4},26 L12,46Z" fill="#ffffff" {stroke(3)}/>\n'
            f'<circle cx="10" cy="6" r="5" fill="{GOLD}" {stroke(2)}/>')
    return svg_doc((0, 0, w, h), body)


def main():
    save("menus/battle_menu", parchment_panel(1560, 900, 22, wood=True))
    save("menus/battle_box", box_tile(150, 150))
    save("menus/battle_shield", shield())
    save("menus/battle_swords", crossed_swords())
    save("menus/battle_auto", button(440, 124, GOLD_LIGHT, GOLD, ident="auto"))
    save("menus/battle_fight", button(440, 124, RED_LIGHT, RED, ident="fight"))
    # Dark enough for the light caption over the whole face (6:1 and more).
    save("menus/battle_ok", button(300, 110, GREEN, GREEN_DARK, ident="ok"))
    save("menus/battle_count", count_badge())
    save("battle_ui/box_back", box_tile(170, 170))
    save("battle_ui/box_frame", box_frame(170, 170, False))
    save("battle_ui/box_frame_selected", box_frame(170, 170, True))
    save("battle_ui/box_glass", glass(170, 170))
    save("battle_ui/row_arrow", row_arrow())
    save("battle_ui/territory_frame", bar_frame())
    save("battle_ui/panel_strip", parchment_panel(880, 220, 12))
    save("battle_ui/side_tint", side_tint())
    save("battle_ui/pennant", pennant())


if __name__ == "__main__":
    main()
