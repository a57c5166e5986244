#!/usr/bin/env python3
"""Writes map 0 cut down for a campaign that ends within three turns: the human lord's home
(Kestmere, with a larger army and a lord), an empty province of the second lord next to it
(Caeldale), a small army of the third lord beyond (Gwyrgate) and two soldiers of the second lord
in Rhungate, all in view at every shape; every other province belongs to nobody.

Usage: map.py data/maps/map0.json OUT.json
"""
import json
import sys

OWNERS = {"Kestmere": 1, "Caeldale": 2, "Gwyrgate": 3, "Rhungate": 2}
ARMIES = [
    {"owner": 1, "province": "Kestmere", "units": [0] * 10 + [1] * 6 + [2] * 3 + [3]},
    {"owner": 3, "province": "Gwyrgate", "units": [0, 0, 1]},
    {"owner": 2, "province": "Rhungate", "units": [0, 1]},
]


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        m = json.load(f)
    for p in m["provinces"]:
        p["owner"] = OWNERS.get(p["name"], 0)
    m["armies"] = ARMIES
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(m, f, indent=1)


if __name__ == "__main__":
    main()
