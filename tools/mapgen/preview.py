#!/usr/bin/env python3
"""Draws a map as the game would show it (backdrop, owner-tinted provinces, army spots) into one SVG
for a visual check:  python3 tools/mapgen/preview.py 0 /tmp/map0.svg && convert /tmp/map0.svg /tmp/map0.png"""
import json
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COLORS = ["#b9b1a0", "#b3322b", "#2f5d9e", "#3f7d3a", "#c99a2e", "#6d3f8c"]


def main():
    idx, out = int(sys.argv[1]), sys.argv[2]
    m = json.load(open(os.path.join(ROOT, "data", "maps", f"map{idx}.json")))
    cx, cy = m["backdrop"]["center"]
    W, H = m["backdrop"]["size"]
    x0, y0 = cx - W / 2, cy - H / 2
    s = 100
    bd = open(os.path.join(ROOT, "data", "art", m["backdrop"]["sprite"] + ".svg")).read()
    inner = re.sub(r"^<svg[^>]*>", "", bd.strip()).rsplit("</svg>", 1)[0]
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W * s}" height="{H * s}" viewBox="0 0 {W * s} {H * s}">',
             inner]
    owners = {a["province"]: a["owner"] for a in m["armies"]}
    for p in m["provinces"]:
        own = owners.get(p["name"], p["owner"])
        d = "M" + " L".join(f"{(x - x0) * s:.1f},{(y0 + H - y) * s:.1f}" for x, y in p["polygon"]) + "Z"
        parts.append(f'<path d="{d}" fill="{COLORS[own]}" stroke="#3b2f22" stroke-width="5"/>')
        px, py = (p["center"][0] - x0) * s, (y0 + H - p["center"][1]) * s
        parts.append(f'<rect x="{px - 50:.0f}" y="{py - 110:.0f}" width="100" height="110" fill="none" '
                     f'stroke="#000" stroke-width="4"/><circle cx="{px:.0f}" cy="{py:.0f}" r="10" fill="#000"/>')
        if p["name"] in owners:
            parts.append(f'<circle cx="{px:.0f}" cy="{py - 55:.0f}" r="30" fill="#fff"/>')
    parts.append("</svg>")
    open(out, "w").write("\n".join(parts))


if __name__ == "__main__":
    main()
