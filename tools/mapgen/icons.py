#!/usr/bin/env python3
"""Writes the campaign's small art: army icons, movement line, clouds, status bar and UI icons, effects.

One flat parchment-and-ink style. Parts meant to be tinted (flags, shields, line, status flag and
border) are white and greys. Run by hand:  python3 tools/mapgen/icons.py
"""
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ART = os.path.join(ROOT, "data", "art")

INK = "#3b2f22"
SKIN = "#e2b48c"
STEEL = "#a3a9ab"
STEEL_DARK = "#6f7679"
CLOTH = "#7a5c3a"
CLOTH_DARK = "#4a3a2a"
GOLD = "#d8a735"
GOLD_DARK = "#9c7420"
PARCH = "#efe3c4"
PARCH_DARK = "#d9c69a"
HORSE = "#8a5a35"
HORSE_DARK = "#5e3c22"
RED = "#8e2a1f"

# All parts of one army icon share this canvas so they stack exactly: 1 x 1.1 map units.
ICON_BOX = "0 0 100 110"


def svg(view, body, defs=""):
    w, h = view.split()[2:]
    d = f"<defs>\n{defs}\n</defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{view}">\n'
            f"{d}{body}\n</svg>\n")


def save(name, text):
    path = os.path.join(ART, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def stroke(w=2.0):
    return f'stroke="{INK}" stroke-width="{w}" stroke-linejoin="round" stroke-linecap="round"'


def foot_soldier(cx, ground, spear_side=1):
    s = spear_side
    sx = cx + 14 * s
    return f"""<g>
<path d="M{sx},{ground - 2} L{sx},{ground - 80}" fill="none" stroke="#5a4630" stroke-width="3" stroke-linecap="round"/>
<path d="M{sx - 4},{ground - 78} L{sx},{ground - 92} L{sx + 4},{ground - 78}Z" fill="{STEEL}" {stroke(1.5)}/>
<path d="M{cx - 7},{ground - 20} L{cx - 8},{ground} L{cx - 2},{ground} L{cx - 1},{ground - 20}Z" fill="{CLOTH_DARK}" {stroke(1.5)}/>
<path d="M{cx + 1},{ground - 20} L{cx + 2},{ground} L{cx + 8},{ground} L{cx + 7},{ground - 20}Z" fill="{CLOTH_DARK}" {stroke(1.5)}/>
<path d="M{cx - 11},{ground - 46} L{cx + 11},{ground - 46} L{cx + 14},{ground - 17} L{cx - 14},{ground - 17}Z" fill="{CLOTH}" {stroke()}/>
<path d="M{cx - 12},{ground - 24} L{cx + 12},{ground - 24}" fill="none" stroke="{CLOTH_DARK}" stroke-width="3"/>
<path d="M{cx + 9 * s},{ground - 44} L{sx},{ground - 36}" fill="none" stroke="{CLOTH}" stroke-width="5" stroke-linecap="round"/>
<circle cx="{sx}" cy="{ground - 36}" r="3.2" fill="{SKIN}" {stroke(1.2)}/>
<circle cx="{cx}" cy="{ground - 54}" r="7.5" fill="{SKIN}" {stroke(1.5)}/>
<path d="M{cx - 13},{ground - 56} Q{cx},{ground - 72} {cx + 13},{ground - 56}Z" fill="{STEEL}" {stroke(1.5)}/>
<path d="M{cx - 4},{ground - 64} Q{cx},{ground - 67} {cx + 4},{ground - 64}" fill="none" stroke="#d7dcdc" stroke-width="2"/>
</g>"""


def heater_shield(cx, cy, w, h, crest=False):
    """White shield to be tinted, with a grey lower shade and an ink rim."""
    x0, x1, top = cx - w / 2, cx + w / 2, cy - h / 2
    d = (f"M{x0},{top} L{x1},{top} L{x1},{cy} Q{x1},{cy + h * 0.35} {cx},{cy + h / 2} "
         f"Q{x0},{cy + h * 0.35} {x0},{cy}Z")
    shade = (f"M{cx},{top} L{x1},{top} L{x1},{cy} Q{x1},{cy + h * 0.35} {cx},{cy + h / 2}Z")
    parts = [f'<path d="{d}" fill="#ffffff"/>', f'<path d="{shade}" fill="#d2d2d2"/>']
    if crest:
        parts.append(f'<path d="M{cx - w * 0.22},{cy - h * 0.05} L{cx},{cy - h * 0.28} L{cx + w * 0.22},{cy - h * 0.05} '
                     f'L{cx},{cy + h * 0.2}Z" fill="#9a9a9a"/>')
    else:
        parts.append(f'<path d="M{x0},{cy - h * 0.12} L{x1},{cy - h * 0.12}" stroke="#9a9a9a" stroke-width="{h * 0.1}"/>')
    parts.append(f'<path d="{d}" fill="none" {stroke(2.2)}/>')
    return "\n".join(parts)


def banner(pole_x, top, length, width, swallow):
    """White banner on a pole; the cloth to be tinted, the pole in wood."""
    x1 = pole_x + length
    y1 = top + width
    if swallow:
        cloth = (f"M{pole_x},{top} L{x1},{top} L{x1 - width * 0.45},{top + width / 2} L{x1},{y1} L{pole_x},{y1}Z")
    else:
        cloth = (f"M{pole_x},{top} Q{pole_x + length * 0.5},{top - 3} {x1},{top + 2} "
                 f"L{x1},{y1 - 2} Q{pole_x + length * 0.5},{y1 + 3} {pole_x},{y1}Z")
    fold = f"M{pole_x + length * 0.55},{top + 1} L{pole_x + length * 0.55},{y1 - 1}"
    return "\n".join([
        f'<path d="M{pole_x},{top - 6} L{pole_x},{top + 62}" fill="none" stroke="#5a4630" stroke-width="3.2" stroke-linecap="round"/>',
        f'<circle cx="{pole_x}" cy="{top - 7}" r="3" fill="{GOLD}" {stroke(1.2)}/>',
        f'<path d="{cloth}" fill="#ffffff"/>',
        f'<path d="{fold}" stroke="#c8c8c8" stroke-width="{length * 0.18}"/>',
        f'<path d="{cloth}" fill="none" {stroke(2)}/>',
    ])


def army_icons():
    ground = 106
    alone = foot_soldier(36, ground - 2, 1) + "\n" + foot_soldier(66, ground, 1)
    save("army/alone_army", svg(ICON_BOX, alone))
    save("army/alone_flag", svg(ICON_BOX, banner(14, 12, 30, 20, swallow=False)))
    save("army/alone_shield", svg(ICON_BOX, heater_shield(32, 78, 20, 24)))

    lord = f"""<g>
<path d="M30,78 L26,{ground} M38,80 L36,{ground} M66,80 L70,{ground} M74,78 L78,{ground}" fill="none" stroke="{HORSE_DARK}" stroke-width="5" stroke-linecap="round"/>
<path d="M20,74 Q16,66 24,62 L70,60 Q80,52 82,40 L92,44 Q95,52 88,58 Q84,70 78,80 Q50,88 26,82Z" fill="{HORSE}" {stroke()}/>
<path d="M20,70 Q10,74 12,90" fill="none" stroke="{HORSE_DARK}" stroke-width="4" stroke-linecap="round"/>
<path d="M80,41 L76,34 L84,38Z" fill="{HORSE_DARK}" {stroke(1.2)}/>
<circle cx="88" cy="47" r="1.6" fill="{INK}"/>
<path d="M34,62 L64,62 L60,80 L38,80Z" fill="{RED}" {stroke(1.5)}/>
<path d="M40,64 L56,64 L54,76 L42,76Z" fill="{GOLD}" fill-opacity="0.55"/>
<path d="M44,58 L42,72 L50,72 L52,58Z" fill="{CLOTH_DARK}" {stroke(1.5)}/>
<path d="M40,30 L58,30 L60,58 L38,58Z" fill="{STEEL}" {stroke()}/>
<path d="M40,44 L58,44" stroke="{STEEL_DARK}" stroke-width="2.5"/>
<path d="M57,36 L70,26" fill="none" stroke="{STEEL}" stroke-width="5" stroke-linecap="round"/>
<circle cx="71" cy="25" r="3" fill="{SKIN}" {stroke(1.2)}/>
<path d="M71,25 L84,4" fill="none" stroke="#d7dcdc" stroke-width="3.5" stroke-linecap="round"/>
<path d="M71,25 L84,4" fill="none" stroke="{INK}" stroke-width="0.8"/>
<path d="M66,22 L76,28" stroke="{GOLD_DARK}" stroke-width="3" stroke-linecap="round"/>
<circle cx="49" cy="22" r="8" fill="{SKIN}" {stroke(1.5)}/>
<path d="M40,16 L42,6 L46,12 L49,4 L52,12 L56,6 L58,16Z" fill="{GOLD}" {stroke(1.5)}/>
<circle cx="49" cy="10" r="1.6" fill="{RED}"/>
</g>"""
    save("army/lord_army", svg(ICON_BOX, lord))
    save("army/lord_flag", svg(ICON_BOX, banner(12, 10, 30, 22, swallow=True)))
    save("army/lord_shield", svg(ICON_BOX, heater_shield(34, 70, 22, 27, crest=True)))

    star = ("M50,4 L61,36 L95,36 L68,56 L78,90 L50,70 L22,90 L32,56 L5,36 L39,36Z")
    save("army/star", svg("0 0 100 100", f'<path d="{star}" fill="url(#gold)" {stroke(4)}/>',
                          f'<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">'
                          f'<stop offset="0" stop-color="#f3d374"/><stop offset="1" stop-color="{GOLD}"/></linearGradient>'))


def line_art():
    # One chevron per tile, pointing along the line (+x), white with a grey rim so it reads on any land.
    chevron = "M22,6 L52,20 L22,34 L34,20Z M52,6 L82,20 L52,34 L64,20Z"
    save("line/dash", svg("0 0 100 40", f'<path d="{chevron}" fill="#ffffff" stroke="#7a7a7a" stroke-width="2" '
                                        'stroke-linejoin="round"/>'))
    save("line/end_start", svg("0 0 64 64",
                               '<circle cx="32" cy="32" r="22" fill="#ffffff" fill-opacity="0.35" stroke="#7a7a7a" stroke-width="9"/>\n'
                               '<circle cx="32" cy="32" r="22" fill="none" stroke="#ffffff" stroke-width="5"/>\n'
                               '<circle cx="32" cy="32" r="8" fill="#ffffff" stroke="#7a7a7a" stroke-width="2"/>'))
    ticks = "M32,2 L32,16 M32,48 L32,62 M2,32 L16,32 M48,32 L62,32"
    save("line/end_target", svg("0 0 64 64",
                                '<circle cx="32" cy="32" r="20" fill="none" stroke="#7a7a7a" stroke-width="9"/>\n'
                                '<circle cx="32" cy="32" r="20" fill="none" stroke="#ffffff" stroke-width="5"/>\n'
                                f'<path d="{ticks}" stroke="#7a7a7a" stroke-width="8" stroke-linecap="round"/>\n'
                                f'<path d="{ticks}" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>\n'
                                '<circle cx="32" cy="32" r="6" fill="#ffffff" stroke="#7a7a7a" stroke-width="2"/>'))


def clouds():
    layouts = [
        [(110, 120, 70), (190, 95, 85), (280, 115, 70), (230, 140, 60), (150, 145, 55)],
        [(90, 110, 55), (160, 90, 70), (240, 100, 65), (310, 120, 50), (200, 135, 60)],
        [(130, 115, 80), (230, 105, 90), (300, 130, 55), (80, 135, 45)],
    ]
    for i, blobs in enumerate(layouts):
        # One gradient per puff in canvas units: bounding-box radial gradients do not render everywhere.
        defs = "\n".join(
            f'<radialGradient id="puff{k}" gradientUnits="userSpaceOnUse" cx="{x}" cy="{y}" r="{r}">'
            '<stop offset="0" stop-color="#ffffff" stop-opacity="0.85"/>'
            '<stop offset="0.6" stop-color="#f6f4ee" stop-opacity="0.55"/>'
            '<stop offset="1" stop-color="#f6f4ee" stop-opacity="0"/></radialGradient>'
            for k, (x, y, r) in enumerate(blobs))
        body = "\n".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="url(#puff{k})"/>' for k, (x, y, r) in enumerate(blobs))
        save(f"cloud/cloud_{i}", svg("0 0 400 220", body, defs))


def ui_art():
    parch_grad = (f'<linearGradient id="parch" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{PARCH}"/>'
                  f'<stop offset="1" stop-color="{PARCH_DARK}"/></linearGradient>')
    # Status bar: a parchment strip with an ink rule and notched ends.
    bar = ("M20,4 L980,4 L996,46 L980,88 L20,88 L4,46Z")
    save("ui/status_bar", svg("0 0 1000 92",
                              f'<path d="{bar}" fill="url(#parch)" {stroke(4)}/>\n'
                              f'<path d="M30,14 L970,14 L982,46 L970,78 L30,78 L18,46Z" fill="none" stroke="{INK}" '
                              'stroke-opacity="0.45" stroke-width="2"/>', parch_grad))
    flag = "M14,6 L86,6 L86,96 L50,80 L14,96Z"
    save("ui/flag", svg("0 0 100 110",
                        f'<path d="{flag}" fill="#ffffff"/>\n'
                        '<path d="M50,6 L86,6 L86,96 L50,80Z" fill="#dcdcdc"/>\n'
                        '<path d="M24,18 L76,18" stroke="#bdbdbd" stroke-width="5"/>\n'
                        f'<path d="{flag}" fill="none" {stroke(4)}/>'))
    save("ui/border", svg("0 0 120 120",
                          '<rect x="6" y="6" width="108" height="108" rx="18" fill="none" stroke="#ffffff" stroke-width="10"/>\n'
                          '<rect x="14" y="14" width="92" height="92" rx="12" fill="none" stroke="#bdbdbd" stroke-width="3"/>\n'
                          f'<rect x="1.5" y="1.5" width="117" height="117" rx="21" fill="none" stroke="{INK}" stroke-width="3"/>'))
    save("ui/coin", svg("0 0 64 64",
                        f'<circle cx="32" cy="32" r="27" fill="url(#g)" {stroke(3)}/>\n'
                        f'<circle cx="32" cy="32" r="19" fill="none" stroke="{GOLD_DARK}" stroke-width="2.5"/>\n'
                        f'<path d="M32,18 L36,28 L46,32 L36,36 L32,46 L28,36 L18,32 L28,28Z" fill="{GOLD_DARK}"/>',
                        f'<linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#f6dc86"/>'
                        f'<stop offset="1" stop-color="{GOLD}"/></linearGradient>'))
    save("ui/province", svg("0 0 64 64",
                            f'<path d="M8,20 L24,8 L44,14 L58,10 L56,42 L40,56 L18,52 L6,38Z" fill="{PARCH_DARK}" {stroke(3)}/>\n'
                            f'<path d="M26,44 L26,26 L30,26 L30,22 L34,22 L34,26 L38,26 L38,44Z" fill="{PARCH}" {stroke(2.5)}/>\n'
                            f'<path d="M32,22 L32,12 L40,15 L32,18" fill="{RED}" {stroke(1.5)}/>'))
    save("ui/year", svg("0 0 64 64",
                        f'<path d="M16,6 L48,6 M16,58 L48,58" {stroke(5)}/>\n'
                        f'<path d="M19,8 L45,8 Q45,24 34,32 Q45,40 45,56 L19,56 Q19,40 30,32 Q19,24 19,8Z" fill="{PARCH}" {stroke(3)}/>\n'
                        f'<path d="M24,16 L40,16 Q38,24 32,28 Q26,24 24,16Z M22,54 Q24,44 32,40 Q40,44 42,54Z" fill="{GOLD}"/>'))
    save("ui/end_turn", svg("0 0 160 160",
                            f'<circle cx="80" cy="80" r="72" fill="url(#wax)" {stroke(5)}/>\n'
                            '<circle cx="80" cy="80" r="58" fill="none" stroke="#f1d9b0" stroke-opacity="0.55" stroke-width="3"/>\n'
                            '<path d="M52,48 L112,80 L52,112 L64,80Z" fill="#f4e6c8" stroke="#5a1d14" stroke-width="4" stroke-linejoin="round"/>',
                            '<radialGradient id="wax" gradientUnits="userSpaceOnUse" cx="64" cy="56" r="110"><stop offset="0" stop-color="#b8443a"/>'
                            f'<stop offset="1" stop-color="{RED}"/></radialGradient>'))
    save("ui/panel", svg("0 0 200 200",
                         f'<rect x="4" y="4" width="192" height="192" rx="16" fill="url(#parch)" {stroke(5)}/>\n'
                         f'<rect x="14" y="14" width="172" height="172" rx="10" fill="none" stroke="{INK}" stroke-opacity="0.4" stroke-width="2"/>',
                         parch_grad))
    save("ui/badge", svg("0 0 80 36",
                         '<rect x="2" y="2" width="76" height="32" rx="16" fill="#2b2219" fill-opacity="0.82" '
                         f'stroke="{PARCH}" stroke-opacity="0.85" stroke-width="2.5"/>'))
    save("ui/icon_inf", svg("0 0 64 64",
                            f'<path d="M30,4 L34,4 L36,44 L28,44Z" fill="#d7dcdc" {stroke(2)}/>\n'
                            f'<path d="M16,44 L48,44 L48,49 L16,49Z" fill="{GOLD}" {stroke(2)}/>\n'
                            f'<path d="M29,49 L35,49 L35,58 L29,58Z" fill="{CLOTH}" {stroke(2)}/>\n'
                            f'<circle cx="32" cy="60" r="3.5" fill="{GOLD}" {stroke(1.5)}/>'))
    save("ui/icon_arc", svg("0 0 64 64",
                            f'<path d="M18,4 Q54,32 18,60" fill="none" stroke="{CLOTH}" stroke-width="6" stroke-linecap="round"/>\n'
                            f'<path d="M18,4 Q54,32 18,60" fill="none" stroke="{INK}" stroke-width="1.5"/>\n'
                            '<path d="M18,4 L18,60" stroke="#efe3c4" stroke-width="1.5"/>\n'
                            f'<path d="M8,32 L54,32" {stroke(3)}/>\n'
                            f'<path d="M60,32 L50,26 L50,38Z" fill="{STEEL}" {stroke(1.5)}/>\n'
                            f'<path d="M8,32 L4,27 M8,32 L4,37" stroke="{RED}" stroke-width="3" stroke-linecap="round"/>'))
    save("ui/icon_cav", svg("0 0 64 64",
                            f'<path d="M14,60 Q12,40 22,28 Q20,18 28,10 L30,4 L34,10 Q48,12 56,30 Q58,36 52,38 '
                            f'Q46,34 40,32 Q42,46 50,60Z" fill="{HORSE}" {stroke(2.5)}/>\n'
                            f'<path d="M28,10 Q18,22 16,40 Q14,50 16,60" fill="none" stroke="{HORSE_DARK}" stroke-width="4"/>\n'
                            f'<circle cx="40" cy="20" r="2.2" fill="{INK}"/>'))
    save("ui/icon_lord", svg("0 0 64 64",
                             f'<path d="M8,48 L6,16 L20,30 L32,10 L44,30 L58,16 L56,48Z" fill="{GOLD}" {stroke(3)}/>\n'
                             f'<path d="M8,48 L56,48 L56,56 L8,56Z" fill="{GOLD_DARK}" {stroke(3)}/>\n'
                             f'<circle cx="32" cy="38" r="4" fill="{RED}"/>'))
    horn = f'<path d="M6,24 L18,24 L40,8 L40,56 L18,40 L6,40Z" fill="{PARCH}" {stroke(3)}/>'
    save("ui/sound_on", svg("0 0 64 64", horn + "\n" +
                            f'<path d="M46,22 Q52,32 46,42 M52,14 Q62,32 52,50" fill="none" {stroke(3.5)}/>'))
    save("ui/sound_off", svg("0 0 64 64", horn + "\n" +
                             f'<path d="M46,22 L60,42 M60,22 L46,42" fill="none" stroke="{RED}" stroke-width="5" stroke-linecap="round"/>'))


def battle_intro():
    def sword(rot):
        return (f'<g transform="rotate({rot} 64 64)">\n'
                f'<path d="M60,6 L68,6 L69,84 L59,84Z" fill="#e3e7e7" {stroke(3)}/>\n'
                '<path d="M64,10 L64,80" stroke="#b9c0c2" stroke-width="2"/>\n'
                f'<path d="M44,84 L84,84 L84,92 L44,92Z" fill="{GOLD}" {stroke(3)}/>\n'
                f'<path d="M60,92 L68,92 L68,112 L60,112Z" fill="{CLOTH}" {stroke(3)}/>\n'
                f'<circle cx="64" cy="117" r="6" fill="{GOLD}" {stroke(2.5)}/>\n</g>')
    body = ('<circle cx="64" cy="64" r="60" fill="url(#glow)"/>\n' + sword(40) + "\n" + sword(-40))
    defs = ('<radialGradient id="glow" gradientUnits="userSpaceOnUse" cx="64" cy="64" r="60"><stop offset="0" stop-color="#fff2c4" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#fff2c4" stop-opacity="0"/></radialGradient>')
    save("fx/battle_intro", svg("0 0 128 128", body, defs))


def main():
    army_icons()
    line_art()
    clouds()
    ui_art()
    battle_intro()


if __name__ == "__main__":
    main()
