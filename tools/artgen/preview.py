#!/usr/bin/env python3
"""Puts rigs together from data/units/rigs.json into one SVG, to look at them (and at the manifest).

    python3 tools/artgen/preview.py out.svg [rig[:Category=label,...] ...]
    e.g. python3 tools/artgen/preview.py /tmp/inf.svg infantry infantry:Armor=2,Helmet=1,Weapon=3,Shield=2

Each figure stands on the ground line; figures go left to right. The parts are placed exactly as the
game places them: the joint from the chain of offsets, the canvas around it from the pivot and size.
"""
import json
import os
import re
import sys

from common import ROOT, fmt

SCALE = 100.0


def load():
    with open(os.path.join(ROOT, "data", "units", "rigs.json")) as f:
        return {r["rig"]: r for r in json.load(f)["rigs"]}


def figure(rig, choice, x_at):
    parts = {p["name"]: p for p in rig["parts"]}
    world = {}
    for p in rig["parts"]:  # parents come first
        base = world[p["parent"]] if p["parent"] else (0.0, 0.0)
        world[p["name"]] = (base[0] + p["offset"][0], base[1] + p["offset"][1])
    shown = []
    hide_mantle = "Armor" in choice
    for i, p in enumerate(rig["parts"]):
        if hide_mantle and p["name"] == rig.get("mantle"):
            continue
        art = p["sprite"]
        order = p["order"]
        if "category" in p and p["category"] in choice:
            art = p["labels"][choice[p["category"]]]
            if p["category"] == "HorseCroup":
                order = 8 if rig["type"] == 3 else 6
        if rig.get("shield", {}).get("part") == p["name"] and "Shield" in choice:
            art = rig["shield"]["sprites"][int(choice["Shield"])]
        shown.append((order, i, p, art))
    out = []
    for order, _, p, art in sorted(shown, key=lambda t: (t[0], t[1])):
        with open(os.path.join(ROOT, "data", "art", art + ".svg")) as f:
            text = f.read()
        vb = [float(v) for v in re.search(r'viewBox="([^"]+)"', text).group(1).split()]
        inner = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
        wx, wy = world[p["name"]]
        jx, jy = x_at + wx * SCALE, -wy * SCALE
        w, h = p["size"][0] * SCALE, p["size"][1] * SCALE
        left = jx - p["pivot"][0] * w
        top = jy - (1 - p["pivot"][1]) * h
        sx, sy = w / vb[2], h / vb[3]
        out.append(f'<g transform="translate({fmt(left)},{fmt(top)}) scale({sx:.4f},{sy:.4f}) '
                   f'translate({fmt(-vb[0])},{fmt(-vb[1])})">{inner}</g>')
    return "\n".join(out)


def main():
    rigs = load()
    target = sys.argv[1]
    kits = sys.argv[2:] or list(rigs)
    body, x = [], 0.0
    for kit in kits:
        name, _, rest = kit.partition(":")
        choice = dict(kv.split("=") for kv in rest.split(",") if kv)
        rig = rigs[name]
        width = 170 if rig["type"] >= 2 else 110
        body.append(figure(rig, choice, x + width / 2))
        x += width
    top = -160
    doc = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(x)}" height="{fmt(180)}" '
           f'viewBox="0 {top} {fmt(x)} 180">\n<rect x="0" y="{top}" width="{fmt(x)}" height="180" fill="#8aa06a"/>\n'
           + "\n".join(body) + "\n</svg>\n")
    with open(target, "w") as f:
        f.write(doc)


if __name__ == "__main__":
    main()
