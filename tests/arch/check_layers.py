#!/usr/bin/env python3
"""Every #include "..." under src/ points down the layers of the top README, never up, and never
across to a sibling of the same layer (nor to the few headers below it that a folder is handed
instead); and no headers of one folder include each other round in a circle. Prints each
offending include as file:line, each circle as its files, and fails.

Usage: check_layers.py <src folder>
"""
import os
import re
import sys

# Lowest first. A folder may include its own files and those of any lower layer; folders that
# share a layer are siblings that must not know each other. The longest matching folder counts.
LAYERS = [
    ["platform", "save/nrbf"],   # the engine layer; the save file's codec
    ["tech"],                    # tech records, skill tree, parameter panels, equipment
    ["audio"],                   # sound directors, told what to play
    ["lords"],                   # lord records, perks, roster
    ["campaign"],                # the campaign model: map, armies, turns, the map's menus
    ["ai", "save"],              # computer players; the save file of the model it is handed
    ["battle"],                  # the tactical battle, handed its armies at set-up
    ["encounter"],               # the pre-battle menu that hands encounters to the battle
    ["platform/headless"],       # the headless backend
    ["platform/sdl"],            # the SDL backend
    ["frontend"],                # scene assembly, menus, command line, scripts, dump
    [""],                        # main.cpp
]

# Headers below a folder that it must still not include: the battle is handed what it reads from
# the campaign controller at set-up (battle/battle_setup.h) and never reaches for it.
NOT_BELOW = {
    "battle": ["campaign/game_master.h"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """(layer index, folder) of a path relative to src/, by its longest listed folder."""
    best = None
    for i, folders in enumerate(LAYERS):
        for f in folders:
            if f == "" or path == f or path.startswith(f + "/"):
                if best is None or len(f) > len(best[1]):
                    best = (i, f)
    return best


def header_circles(src):
    """Circles of headers of one folder that include each other, each as 'a.h -> b.h -> a.h'."""
    edges = {}
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(".h"):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8") as f:
                targets = [m.group(1) for m in map(INCLUDE.match, f) if m]
            edges[rel] = sorted(t for t in targets if os.path.dirname(t) == os.path.dirname(rel)
                                and os.path.exists(os.path.join(src, t)) and t != rel)
    circles, state = [], {}  # state: 1 on the current path, 2 done

    def visit(h, path):
        state[h] = 1
        path.append(h)
        for t in edges.get(h, []):
            if state.get(t) == 1:
                circles.append(path[path.index(t):] + [t])
            elif t not in state:
                visit(t, path)
        path.pop()
        state[h] = 2

    for h in sorted(edges):
        if h not in state:
            visit(h, [])
    return [f"{c[0]}: headers include each other in a circle: {' -> '.join(c)}" for c in circles]


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "src"
    faults = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            here = layer_of(rel)
            with open(full, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if not os.path.exists(os.path.join(src, target)):
                        continue  # a file beside it or outside src (generated, third party)
                    there = layer_of(target)
                    if target in NOT_BELOW.get(here[1], []):
                        faults.append(f"{rel}:{n}: includes \"{target}\", which {here[1]} is handed "
                                      "at set-up instead")
                        continue
                    if there[1] == here[1]:
                        continue
                    if there[0] > here[0]:
                        faults.append(f"{rel}:{n}: includes \"{target}\", which lies above it "
                                      f"({there[1]} over {here[1] or 'main'})")
                    elif there[0] == here[0]:
                        faults.append(f"{rel}:{n}: includes \"{target}\": {there[1]} and {here[1]} are "
                                      "siblings that must not know each other")
    faults += header_circles(src)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) against the layers (see the top README) or in a circle")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
