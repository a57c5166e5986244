#!/usr/bin/env python3
"""Generates the three campaign maps: data/maps/mapN.json and the province and backdrop art.

Run by hand from the repository root:  python3 tools/mapgen/mapgen.py [--only N]
The output is committed; the game never runs this. Same seeds give the same maps.
"""
import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import geometry as G  # noqa: E402
import names  # noqa: E402
import svgart  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Per map: province count, backdrop rectangle, the blobs whose union is the land, seed.
# A blob is (centre x, centre y, radius x, radius y, wobble amplitude). The backdrops keep a sea
# margin around the land and stay at least 2 * (largest view half-height) + 2 tall.
MAPS = [
    dict(index=0, count=20, center=(-4.3, 5.6), size=(46.0, 20.5), seed=1184,
         blobs=[(-4.8, 5.6, 18.0, 7.2, 0.10), (4.5, 6.4, 8.5, 5.6, 0.12), (-14.0, 4.8, 6.5, 5.0, 0.12)]),
    dict(index=1, count=30, center=(0.55, 2.46), size=(52.0, 22.0), seed=1212,
         blobs=[(-9.5, 3.3, 13.0, 7.6, 0.11), (9.5, 1.6, 12.5, 7.4, 0.11), (0.5, 2.6, 8.0, 4.4, 0.08)]),
    dict(index=2, count=45, center=(1.0, 1.0), size=(60.0, 26.0), seed=1290,
         blobs=[(-2.0, 1.8, 24.0, 9.0, 0.10), (15.5, -1.8, 11.0, 7.8, 0.12), (-19.0, -1.6, 8.5, 6.6, 0.12),
                (3.5, 5.5, 10.0, 4.8, 0.10)]),
]

ARMY_UNITS = [0, 0, 0, 1, 1, 2]
FACTIONS = 5          # owners 1 (human) .. 5
SCALE = 100.0         # SVG units per map unit
ART_PAD = 0.2         # room around a polygon for the outline's stroke


class Shape:
    """Land as a union of wobbly ellipses."""

    def __init__(self, blobs, rng):
        self.blobs = []
        for cx, cy, rx, ry, amp in blobs:
            harm = [(k, amp * rng.uniform(0.5, 1.0) / math.sqrt(k - 1), rng.uniform(0, 2 * math.pi))
                    for k in range(2, 7)]
            self.blobs.append((cx, cy, rx, ry, harm))

    def value(self, x, y):
        """Below 1 inside the land."""
        best = 1e9
        for cx, cy, rx, ry, harm in self.blobs:
            u, v = (x - cx) / rx, (y - cy) / ry
            r = math.hypot(u, v)
            th = math.atan2(v, u)
            R = 1 + sum(a * math.sin(k * th + ph) for k, a, ph in harm)
            best = min(best, r / R)
        return best

    def inside(self, x, y):
        return self.value(x, y) < 1


def poisson(rng, box, accept, spacing, want, existing=(), tries=30000):
    pts = []
    allp = list(existing)
    x0, y0, x1, y1 = box
    for _ in range(tries):
        if len(pts) >= want:
            break
        p = (rng.uniform(x0, x1), rng.uniform(y0, y1))
        if not accept(p):
            continue
        if all((p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 >= spacing * spacing for q in allp):
            pts.append(p)
            allp.append(p)
    return pts


def land_sites(cfg, shape, rng, box):
    land_area = sum(1 for _ in range(0))  # estimated below
    x0, y0, x1, y1 = box
    hits = 0
    samples = 4000
    for _ in range(samples):
        if shape.inside(rng.uniform(x0, x1), rng.uniform(y0, y1)):
            hits += 1
    land_area = hits / samples * (x1 - x0) * (y1 - y0)
    spacing = math.sqrt(land_area / cfg["count"]) * 0.85
    while True:
        pts = poisson(rng, box, lambda p: shape.value(*p) < 0.85, spacing, cfg["count"])
        if len(pts) == cfg["count"]:
            return pts, spacing
        spacing *= 0.95


def sea_sites(shape, rng, box, spacing, land):
    x0, y0, x1, y1 = box
    big = (x0 - 3, y0 - 3, x1 + 3, y1 + 3)
    return poisson(rng, big, lambda p: shape.value(*p) > 1.12, spacing * 0.8, 100000, existing=land)


def cells_for(land, sea, box):
    sites = land + sea
    return [G.voronoi_cell(i, sites, box) for i in range(len(land))]


def relax(land, sea, shape, box, rounds=4):
    for _ in range(rounds):
        cells = cells_for(land, sea, box)
        moved = []
        for p, c in zip(land, cells):
            q = G.centroid(c) if len(c) >= 3 else p
            moved.append(q if shape.value(*q) < 0.95 else p)
        land = moved
    return land


def snap(cells):
    """Shared vertex ids across cells, with vertices lying on another cell's edge inserted there."""
    verts = []
    def vid(p):
        for k, q in enumerate(verts):
            if abs(p[0] - q[0]) < 1e-6 and abs(p[1] - q[1]) < 1e-6:
                return k
        verts.append(p)
        return len(verts) - 1
    idcells = []
    for c in cells:
        ids = []
        for p in c:
            k = vid(p)
            if not ids or ids[-1] != k:
                ids.append(k)
        if len(ids) > 1 and ids[0] == ids[-1]:
            ids.pop()
        idcells.append(ids)
    out = []
    for ids in idcells:
        res = []
        for i in range(len(ids)):
            a, b = ids[i], ids[(i + 1) % len(ids)]
            res.append(a)
            pa, pb = verts[a], verts[b]
            on = []
            for k, q in enumerate(verts):
                if k in (a, b):
                    continue
                if G.seg_dist(q, pa, pb) < 1e-6:
                    dx, dy = pb[0] - pa[0], pb[1] - pa[1]
                    t = ((q[0] - pa[0]) * dx + (q[1] - pa[1]) * dy) / (dx * dx + dy * dy)
                    on.append((t, k))
            res.extend(k for _, k in sorted(on))
        out.append(res)
    return verts, out


def jitter_edge(a, b, rng, amp, levels):
    pts = [a, b]
    for lev in range(levels):
        nxt = [pts[0]]
        for i in range(len(pts) - 1):
            p, q = pts[i], pts[i + 1]
            dx, dy = q[0] - p[0], q[1] - p[1]
            L = math.hypot(dx, dy)
            off = rng.uniform(-amp, amp) * L
            m = ((p[0] + q[0]) / 2 - dy / L * off, (p[1] + q[1]) / 2 + dx / L * off) if L > 0 else p
            nxt += [m, q]
        pts = nxt
    return pts


def build_polygons(verts, idcells, seed, amp_scale):
    edges = {}
    for ci, ids in enumerate(idcells):
        for i in range(len(ids)):
            key = tuple(sorted((ids[i], ids[(i + 1) % len(ids)])))
            edges.setdefault(key, []).append(ci)
    lines = {}
    for key, owners in edges.items():
        a, b = verts[key[0]], verts[key[1]]
        L = math.hypot(b[0] - a[0], b[1] - a[1])
        rng = random.Random(seed * 7919 + key[0] * 104729 + key[1])
        coast = len(owners) == 1
        if L < 0.35:
            lines[key] = [a, b]
        else:
            amp = (0.2 if coast else 0.14) * amp_scale.get(key, 1.0)
            levels = 3 if L > 1.5 else 2
            lines[key] = jitter_edge(a, b, rng, amp, levels)
    polys = []
    for ids in idcells:
        poly = []
        for i in range(len(ids)):
            u, v = ids[i], ids[(i + 1) % len(ids)]
            key = tuple(sorted((u, v)))
            seg = lines[key] if key[0] == u else list(reversed(lines[key]))
            poly.extend(seg[:-1])
        polys.append(poly)
    return edges, lines, polys


def crossing_edges(lines):
    segs = []
    for key, pts in lines.items():
        for i in range(len(pts) - 1):
            segs.append((key, pts[i], pts[i + 1]))
    bad = set()
    for i in range(len(segs)):
        ka, a, b = segs[i]
        ax0, ax1 = min(a[0], b[0]), max(a[0], b[0])
        ay0, ay1 = min(a[1], b[1]), max(a[1], b[1])
        for j in range(i + 1, len(segs)):
            kb, c, d = segs[j]
            if max(c[0], d[0]) < ax0 or min(c[0], d[0]) > ax1 or max(c[1], d[1]) < ay0 or min(c[1], d[1]) > ay1:
                continue
            if G.segments_cross(a, b, c, d):
                bad.add(ka)
                bad.add(kb)
    return bad


def army_score(p, poly):
    """Room for an army icon standing on p (it rises about 1.1 above) and the income label below."""
    return min(G.signed_dist((p[0], p[1] + dy), poly) for dy in (-0.35, 0.0, 0.35, 0.7))


def find_center(poly):
    x0, y0, x1, y1 = G.bbox(poly)
    best, bp = -1e9, None
    step = 0.2
    y = y0 + step / 2
    while y < y1:
        x = x0 + step / 2
        while x < x1:
            if G.point_in_polygon((x, y), poly):
                s = army_score((x, y), poly)
                if s > best:
                    best, bp = s, (x, y)
            x += step
        y += step
    # Refine around the best grid point.
    for h in (0.1, 0.05, 0.025):
        improved = True
        while improved:
            improved = False
            for dx, dy in ((h, 0), (-h, 0), (0, h), (0, -h)):
                q = (bp[0] + dx, bp[1] + dy)
                if G.point_in_polygon(q, poly):
                    s = army_score(q, poly)
                    if s > best + 1e-9:
                        best, bp, improved = s, q, True
    return (round(bp[0], 3), round(bp[1], 3)), best


def graph_dist(nb, start):
    dist = {start: 0}
    todo = [start]
    while todo:
        nxt = []
        for u in todo:
            for v in nb[u]:
                if v not in dist:
                    dist[v] = dist[u] + 1
                    nxt.append(v)
        todo = nxt
    return dist


def place_factions(nb, centers, rng):
    n = len(nb)
    dists = [graph_dist(nb, i) for i in range(n)]
    best, best_set = (-1, -1.0), None
    for _ in range(400):
        chosen = [rng.randrange(n)]
        while len(chosen) < FACTIONS:
            cand = max(range(n), key=lambda v: (min(dists[v][c] for c in chosen),
                                                min(math.dist(centers[v], centers[c]) for c in chosen)))
            chosen.append(cand)
        score = (min(dists[a][b] for a in chosen for b in chosen if a != b),
                 min(math.dist(centers[a], centers[b]) for a in chosen for b in chosen if a != b))
        if score > best:
            best, best_set = score, chosen
    return best_set, best


def generate(cfg, used_names):
    idx = cfg["index"]
    rng = random.Random(cfg["seed"])
    shape = Shape(cfg["blobs"], rng)
    cx, cy = cfg["center"]
    W, H = cfg["size"]
    box = (cx - W / 2, cy - H / 2, cx + W / 2, cy + H / 2)
    land_box = (box[0] + 2.0, box[1] + 1.6, box[2] - 2.0, box[3] - 1.6)
    land, spacing = land_sites(cfg, shape, rng, land_box)
    sea = sea_sites(shape, rng, land_box, spacing, land)
    # Sea sites beyond the land box keep every cell well inside the backdrop.
    land = relax(land, sea, shape, land_box)
    cells = cells_for(land, sea, land_box)
    verts, idcells = snap(cells)

    amp_scale = {}
    for attempt in range(8):
        edges, lines, polys = build_polygons(verts, idcells, cfg["seed"], amp_scale)
        bad = crossing_edges(lines)
        if not bad:
            break
        for k in bad:
            amp_scale[k] = amp_scale.get(k, 1.0) * 0.5
    else:
        raise SystemExit(f"map {idx}: jittered borders still cross")

    n = len(polys)
    shared = {}
    for key, owners in edges.items():
        if len(owners) == 2:
            a, b = sorted(owners)
            L = math.dist(verts[key[0]], verts[key[1]])
            shared[(a, b)] = shared.get((a, b), 0) + L
    nb = [set() for _ in range(n)]
    for (a, b), L in shared.items():
        if L >= 0.4:
            nb[a].add(b)
            nb[b].add(a)
    if len(graph_dist(nb, 0)) != n:
        raise SystemExit(f"map {idx}: provinces are not all connected")

    centers, room = [], []
    for poly in polys:
        c, s = find_center(poly)
        centers.append(c)
        room.append(s)

    # Terrain: distance from the sea (lowland near the coast) plus a gentle noise field.
    coast_pts = [verts[k[0]] for k, o in edges.items() if len(o) == 1] + \
                [verts[k[1]] for k, o in edges.items() if len(o) == 1]
    ph = [rng.uniform(0, 6.28) for _ in range(4)]
    prov = []
    name_list = names.pick(rng, n, used_names)
    homes, spread = place_factions([sorted(s) for s in nb], centers, rng)
    coastal = set(o[0] for o in edges.values() if len(o) == 1)
    heights = []
    for i in range(n):
        c = centers[i]
        inland = min(math.dist(c, q) for q in coast_pts)
        noise = 0.5 + 0.25 * math.sin(c[0] * 0.31 + ph[0]) * math.cos(c[1] * 0.43 + ph[1]) + \
            0.25 * math.sin(c[0] * 0.17 + c[1] * 0.23 + ph[2])
        heights.append((min(1.0, max(0.0, 0.55 * min(1.0, inland / 6.0) + 0.45 * noise)), noise))
    rank = {i: r for r, i in enumerate(sorted(range(n), key=lambda i: heights[i][0]))}
    for i in range(n):
        height, noise = heights[i]
        # Lowlands pay best: income falls with the province's rank in height, 20 down to 5.
        income = int(round(20 - 15 * rank[i] / (n - 1) + rng.uniform(-1.2, 1.2)))
        income = max(5, min(20, income))
        if i in coastal and noise < 0.42:
            bg = 3          # shore and marsh
        elif height > 0.62:
            bg = 2          # highland
        elif noise > 0.55:
            bg = 1          # forest
        else:
            bg = 0          # open fields
        prov.append(dict(name=name_list[i], poly=polys[i], center=centers[i], income=income, bg=bg,
                         nb=sorted(nb[i], key=lambda j: name_list[j])))
    owner_of = {h: k + 1 for k, h in enumerate(homes)}
    return dict(cfg=cfg, box=box, shape=shape, provinces=prov, owner_of=owner_of, lines=lines, edges=edges,
                verts=verts, room=room, spread=spread)


def r3(v):
    return round(v + 0.0, 3)


def write(m):
    cfg = m["cfg"]
    idx = cfg["index"]
    art_dir = os.path.join(ROOT, "data", "art", "maps", f"m{idx}")
    os.makedirs(art_dir, exist_ok=True)
    for f in os.listdir(art_dir):
        if f.endswith(".svg"):
            os.remove(os.path.join(art_dir, f))
    hover = {0: "#fff2c4ff", 1: "#e9f7c9ff", 2: "#f6e6d2ff", 3: "#d9f1f6ff"}
    out_prov = []
    for i, p in enumerate(m["provinces"]):
        ident = names.ident(p["name"])
        x0, y0, x1, y1 = G.bbox(p["poly"])
        rect = [r3(x0 - ART_PAD), r3(y0 - ART_PAD), r3(x1 - x0 + 2 * ART_PAD), r3(y1 - y0 + 2 * ART_PAD)]
        poly = [[r3(x), r3(y)] for x, y in p["poly"]]
        svgart.write_province(art_dir, ident, rect, poly, p["center"], SCALE)
        out_prov.append(dict(name=p["name"], sprite=f"maps/m{idx}/{ident}", spriteRect=rect, polygon=poly,
                             center=list(p["center"]), income=p["income"], owner=m["owner_of"].get(i, 0),
                             neighbours=[m["provinces"][j]["name"] for j in p["nb"]], bgNum=p["bg"],
                             hoverColor=hover[p["bg"]]))
    armies = [dict(owner=o, province=m["provinces"][i]["name"], units=ARMY_UNITS)
              for i, o in sorted(m["owner_of"].items(), key=lambda kv: kv[1])]
    cx, cy = cfg["center"]
    W, H = cfg["size"]
    data = dict(index=idx, backdrop=dict(sprite=f"maps/backdrop_{idx}", center=[cx, cy], size=[W, H]),
                provinces=out_prov, armies=armies)
    path = os.path.join(ROOT, "data", "maps", f"map{idx}.json")
    with open(path, "w") as f:
        f.write(dump(data))
    svgart.write_backdrop(os.path.join(ROOT, "data", "art", "maps", f"backdrop_{idx}.svg"), m["box"],
                          coast_loops(m["lines"], m["edges"]), [p["poly"] for p in m["provinces"]], SCALE,
                          random.Random(cfg["seed"] + 5))
    return path


def coast_loops(lines, edges):
    """Joins the coast edges (those with land on one side only) into closed loops."""
    at = {}
    for key, owners in edges.items():
        if len(owners) == 1:
            at.setdefault(key[0], []).append(key)
            at.setdefault(key[1], []).append(key)
    used = set()
    loops = []
    for first in [k for k, o in edges.items() if len(o) == 1]:
        if first in used:
            continue
        used.add(first)
        start, cur = first[0], first[1]
        loop = list(lines[first])
        while cur != start:
            nxt = next((k for k in at[cur] if k not in used), None)
            if nxt is None:
                break
            used.add(nxt)
            seg = lines[nxt] if nxt[0] == cur else list(reversed(lines[nxt]))
            loop.extend(seg[1:])
            cur = nxt[1] if nxt[0] == cur else nxt[0]
        loops.append(loop[:-1])
    return loops


def dump(data):
    """JSON with one line per polygon so the file stays readable."""
    lines = ["{", f'  "index": {data["index"]},', f'  "backdrop": {json.dumps(data["backdrop"])},', '  "provinces": [']
    for i, p in enumerate(data["provinces"]):
        body = []
        for key in ("name", "sprite", "spriteRect", "polygon", "center", "income", "owner", "neighbours", "bgNum",
                    "hoverColor"):
            body.append(f'      {json.dumps(key)}: {json.dumps(p[key], separators=(", ", ": "))}')
        lines.append("    {\n" + ",\n".join(body) + "\n    }" + ("," if i + 1 < len(data["provinces"]) else ""))
    lines.append("  ],")
    lines.append('  "armies": [')
    for i, a in enumerate(data["armies"]):
        lines.append("    " + json.dumps(a, separators=(", ", ": ")) + ("," if i + 1 < len(data["armies"]) else ""))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", type=int, default=None)
    args = ap.parse_args()
    used = set()
    for cfg in MAPS:
        m = generate(cfg, used)
        if args.only is not None and cfg["index"] != args.only:
            continue
        path = write(m)
        print(f"{os.path.relpath(path, ROOT)}: {len(m['provinces'])} provinces, "
              f"least army room {min(m['room']):.2f}, faction spread {m['spread']}")


if __name__ == "__main__":
    main()
