#!/usr/bin/env python3
"""Writes the art of the lord panels on the battlefield: the tab (drawn in white and greys, tinted
with its side's colour) and the card that lists the lord's army modifiers (parchment on a dark rim).
Run by hand from the repository root:  python3 tools/artgen/lord_panel.py
"""
from common import GOLD_DARK, INK, PARCH, fmt, save, stroke, svg_doc
from ui import PARCH_GRAD


def tab(w=220, h=84):
    """A rounded tab with a white face, a grey lower band and an ink rim; a small fold mark."""
    r = h * 0.3
    body = (f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 6)}" rx="{fmt(r)}" fill="#ffffff" {stroke(5)}/>\n'
            f'<path d="M{fmt(10)},{fmt(h * 0.62)} L{fmt(w - 10)},{fmt(h * 0.62)} L{fmt(w - 10)},{fmt(h - r * 0.7)} '
            f'Q{fmt(w - 10)},{fmt(h - 10)} {fmt(w - r)},{fmt(h - 10)} L{fmt(r)},{fmt(h - 10)} '
            f'Q{fmt(10)},{fmt(h - 10)} {fmt(10)},{fmt(h - r * 0.7)}Z" fill="#d2d2d2"/>\n'
            f'<rect x="3" y="3" width="{fmt(w - 6)}" height="{fmt(h - 6)}" rx="{fmt(r)}" fill="none" {stroke(5)}/>')
    return svg_doc((0, 0, w, h), body)


def word_plate(w=130, h=52):
    """The parchment plate the tab's word sits on, so that it reads on every side's colour."""
    body = f'<rect x="2" y="2" width="{fmt(w - 4)}" height="{fmt(h - 4)}" rx="{fmt(h * 0.3)}" fill="{PARCH}" {stroke(3)}/>'
    return svg_doc((0, 0, w, h), body)


def card(w=460, h=430):
    """A parchment card with an ink rim, a gold inner rule and a rule under the heading."""
    r = 22
    body = (f'<rect x="4" y="4" width="{fmt(w - 8)}" height="{fmt(h - 8)}" rx="{r}" fill="url(#parch)" {stroke(6)}/>\n'
            f'<rect x="14" y="14" width="{fmt(w - 28)}" height="{fmt(h - 28)}" rx="{r - 8}" fill="none" '
            f'stroke="{GOLD_DARK}" stroke-opacity="0.8" stroke-width="3"/>\n'
            f'<path d="M30,78 L{fmt(w - 30)},78" stroke="{INK}" stroke-opacity="0.55" stroke-width="3"/>')
    return svg_doc((0, 0, w, h), body, PARCH_GRAD)


def main():
    save("battle_ui/lord_tab", tab())
    save("battle_ui/lord_tab_word", word_plate())
    save("battle_ui/lord_card", card())


if __name__ == "__main__":
    main()
