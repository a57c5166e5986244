#!/usr/bin/env python3
"""Writes the perks menu's art: the menu panel, the plate of a perk offer with its picture socket,
the experience bar's frame, the plate under a stat line, the level ribbon and the reminder frame that
blinks around the offers. The five perk pictures themselves come from ui.py (lords/perk_*).

The reminder frame is drawn in white and light reds so the game can fade it. Run by hand from the
repository root:  python3 tools/artgen/perks_ui.py
"""
from common import GOLD, GOLD_DARK, GOLD_LIGHT, INK, PARCH, PARCH_DARK, RED, RED_LIGHT, fmt, save, stroke, svg_doc
from ui import GOLD_GRAD, PARCH_GRAD, parchment_panel


def offer_plate(w=600, h=170):
    """A raised gilt-edged plate: the picture sits in the round socket on the left, the title right."""
    r = h * 0.18
    cy = h / 2
    sock = h * 0.38
    sx = h * 0.5
    body = (f'<rect x="4" y="6" width="{fmt(w - 8)}" height="{fmt(h - 8)}" rx="{fmt(r)}" fill="{INK}" fill-opacity="0.35"/>\n'
            f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 9)}" rx="{fmt(r)}" fill="url(#gold)" {stroke(3.5)}/>\n'
            f'<rect x="12" y="12" width="{fmt(w - 24)}" height="{fmt(h - 27)}" rx="{fmt(r * 0.7)}" fill="url(#parch)" {stroke(2.5)}/>\n'
            f'<rect x="18" y="18" width="{fmt(w - 36)}" height="{fmt(h * 0.22)}" rx="{fmt(r * 0.5)}" fill="#ffffff" fill-opacity="0.22"/>\n'
            f'<circle cx="{fmt(sx)}" cy="{fmt(cy - 3)}" r="{fmt(sock + 6)}" fill="url(#gold)" {stroke(3)}/>\n'
            f'<circle cx="{fmt(sx)}" cy="{fmt(cy - 3)}" r="{fmt(sock)}" fill="{PARCH_DARK}" {stroke(2)}/>\n'
            f'<path d="M{fmt(h * 1.05)},{fmt(h * 0.72)} L{fmt(w - 30)},{fmt(h * 0.72)}" stroke="{GOLD_DARK}" '
            f'stroke-opacity="0.6" stroke-width="3" stroke-linecap="round"/>')
    return svg_doc((0, 0, w, h), body, GOLD_GRAD + PARCH_GRAD)


def alert_frame(w=1300, h=210):
    """A glowing double rim that rings both offers; white cores with red halos, faded by the game."""
    r = 34
    body = (f'<rect x="6" y="6" width="{fmt(w - 12)}" height="{fmt(h - 12)}" rx="{fmt(r + 6)}" fill="none" '
            f'stroke="{RED_LIGHT}" stroke-opacity="0.45" stroke-width="12"/>\n'
            f'<rect x="12" y="12" width="{fmt(w - 24)}" height="{fmt(h - 24)}" rx="{fmt(r)}" fill="none" '
            f'stroke="{RED}" stroke-width="8"/>\n'
            f'<rect x="15" y="15" width="{fmt(w - 30)}" height="{fmt(h - 30)}" rx="{fmt(r - 3)}" fill="none" '
            f'stroke="#ffe9e0" stroke-width="3"/>\n'
            f'<rect x="24" y="24" width="{fmt(w - 48)}" height="{fmt(h - 48)}" rx="{fmt(r - 10)}" fill="none" '
            f'stroke="{RED_LIGHT}" stroke-opacity="0.7" stroke-width="4" stroke-dasharray="18 12"/>')
    # corner studs
    for x, y in ((12, 12), (w - 12, 12), (12, h - 12), (w - 12, h - 12)):
        body += f'\n<circle cx="{fmt(x)}" cy="{fmt(y)}" r="11" fill="{RED}" {stroke(2.5)}/><circle cx="{fmt(x)}" cy="{fmt(y)}" r="4" fill="#ffe9e0"/>'
    return svg_doc((0, 0, w, h), body)


def bar_frame(w=1040, h=70):
    """The experience bar's gilt frame; the bar is drawn inside its inner opening."""
    r = h / 2
    body = (f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 6)}" rx="{fmt(r)}" fill="none" stroke="url(#gold)" stroke-width="12"/>\n'
            f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 6)}" rx="{fmt(r)}" fill="none" {stroke(3)}/>\n'
            f'<rect x="13" y="13" width="{fmt(w - 26)}" height="{fmt(h - 26)}" rx="{fmt(r - 10)}" fill="none" {stroke(2)}/>')
    for x in (w * 0.25, w * 0.5, w * 0.75):
        body += f'\n<path d="M{fmt(x)},4 L{fmt(x)},12" stroke="{GOLD_DARK}" stroke-width="3"/>'
    return svg_doc((0, 0, w, h), body, GOLD_GRAD)


def stat_plate(w=700, h=46):
    """A faint parchment strip under a stat line, with a gold bead at the left."""
    body = (f'<rect x="2" y="2" width="{fmt(w - 4)}" height="{fmt(h - 4)}" rx="{fmt(h * 0.3)}" fill="{PARCH_DARK}" '
            f'fill-opacity="0.55" stroke="{GOLD_DARK}" stroke-opacity="0.5" stroke-width="2"/>\n'
            f'<circle cx="{fmt(h * 0.5)}" cy="{fmt(h / 2)}" r="{fmt(h * 0.16)}" fill="{GOLD}" {stroke(1.5)}/>')
    return svg_doc((0, 0, w, h), body)


def ribbon(w=620, h=110):
    """The level's red ribbon with folded tails."""
    t = h * 0.22
    body = (f'<path d="M0,{fmt(t + 10)} L{fmt(w * 0.12)},{fmt(t + 10)} L{fmt(w * 0.12)},{fmt(h - 4)} L{fmt(w * 0.06)},{fmt(h - 4)} '
            f'L{fmt(w * 0.02)},{fmt((t + h) / 2 + 6)}Z" fill="#6e2018" {stroke(2.5)}/>\n'
            f'<path d="M{fmt(w)},{fmt(t + 10)} L{fmt(w * 0.88)},{fmt(t + 10)} L{fmt(w * 0.88)},{fmt(h - 4)} L{fmt(w * 0.94)},{fmt(h - 4)} '
            f'L{fmt(w * 0.98)},{fmt((t + h) / 2 + 6)}Z" fill="#6e2018" {stroke(2.5)}/>\n'
            f'<path d="M{fmt(w * 0.08)},4 L{fmt(w * 0.92)},4 L{fmt(w * 0.92)},{fmt(h - t)} L{fmt(w * 0.08)},{fmt(h - t)}Z" '
            f'fill="{RED}" {stroke(3)}/>\n'
            f'<path d="M{fmt(w * 0.1)},12 L{fmt(w * 0.9)},12" stroke="{GOLD_LIGHT}" stroke-opacity="0.7" stroke-width="3"/>\n'
            f'<path d="M{fmt(w * 0.1)},{fmt(h - t - 8)} L{fmt(w * 0.9)},{fmt(h - t - 8)}" stroke="{GOLD_LIGHT}" '
            f'stroke-opacity="0.7" stroke-width="3"/>')
    return svg_doc((0, 0, w, h), body)


def main():
    save("menus/perks_menu", parchment_panel(1720, 1040, 24, wood=True))
    save("menus/perks_offer", offer_plate())
    save("menus/perks_alert", alert_frame())
    save("menus/perks_bar", bar_frame())
    save("menus/perks_line", stat_plate())
    save("menus/perks_ribbon", ribbon())


if __name__ == "__main__":
    main()
