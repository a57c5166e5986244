"""Art of the turn controls: the next-army button, the idle-warning switch (on and off) and the
two buttons of the warning dialog, in the flat wax-and-parchment look of ui/end_turn.svg.

    python3 tools/artgen/turn_controls.py
"""
import os

from common import ART, INK, PARCH, PARCH_DARK, WOOD, WOOD_DARK, RED, RED_LIGHT, GOLD

LIGHT = "#f4e6c8"


def write(name, w, h, body):
    path = os.path.join(ART, name + ".svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write("\n".join(body) + "\n</svg>\n")


def next_army():
    # A wooden seal: a pennant on its pole and an arrow on to the next one.
    return [
        f'<circle cx="80" cy="80" r="72" fill="{WOOD}" stroke="{INK}" stroke-width="5"/>',
        f'<circle cx="80" cy="80" r="58" fill="none" stroke="{PARCH}" stroke-opacity="0.5" stroke-width="3"/>',
        f'<path d="M46,36 L46,122" stroke="{INK}" stroke-width="6" stroke-linecap="round"/>',
        f'<path d="M49,40 L92,48 L80,62 L92,76 L49,72Z" fill="{LIGHT}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>',
        f'<path d="M72,104 L104,104 L104,92 L128,110 L104,128 L104,116 L72,116Z" fill="{GOLD}" stroke="{INK}" '
        'stroke-width="4" stroke-linejoin="round"/>',
    ]


def switch(on):
    # A pennant with a mark of attention; off, greyed and struck through.
    cloth, mark = (RED_LIGHT, LIGHT) if on else ("#9a9184", "#d8d0c0")
    body = [
        f'<rect x="6" y="6" width="84" height="84" rx="16" fill="{PARCH if on else PARCH_DARK}" stroke="{INK}" stroke-width="4"/>',
        f'<path d="M26,16 L26,80" stroke="{WOOD_DARK}" stroke-width="5" stroke-linecap="round"/>',
        f'<path d="M29,18 L74,26 L74,58 L29,62Z" fill="{cloth}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>',
        f'<path d="M50,27 L54,27 L53,46 L51,46Z" fill="{mark}" stroke="{mark}" stroke-width="2" stroke-linejoin="round"/>',
        f'<circle cx="52" cy="53" r="3.2" fill="{mark}"/>',
    ]
    if not on:
        body.append(f'<path d="M16,82 L82,14" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>')
    return body


def dialog_button(fill, edge):
    return [
        f'<rect x="5" y="5" width="310" height="120" rx="28" fill="{fill}" stroke="{INK}" stroke-width="5"/>',
        f'<rect x="16" y="16" width="288" height="98" rx="20" fill="none" stroke="{edge}" stroke-opacity="0.6" stroke-width="3"/>',
    ]


def main():
    write("ui/next_army", 160, 160, next_army())
    write("ui/idle_warning_on", 96, 96, switch(True))
    write("ui/idle_warning_off", 96, 96, switch(False))
    write("menus/dialog_confirm", 320, 130, dialog_button(RED, RED_LIGHT))
    write("menus/dialog_back", 320, 130, dialog_button(PARCH, PARCH_DARK))


if __name__ == "__main__":
    main()
