#!/usr/bin/env python3
"""Places the five homes of a committed map so that no home is favoured, with the simulator as
the judge. Only the homes change: which province each faction starts in, and its starting army
(the province shapes, incomes and neighbours stay as mapgen made them).

    python3 tools/mapgen/balance.py --sim build/test/marchlands-sim --map 0 [--games 100] [--rounds 40]
    python3 tools/mapgen/balance.py --sim build/test/marchlands-sim --map 0 --apply A,B,C,D,E [--extra ..] [--bonus ..]

A candidate is judged by `marchlands-sim --human ai` over --games seeded games (every seat played
by the computer routines, player 1 on its own home): each home's share of the wins should lie near
a fifth, no home should fall before round 15, the median game should last 30 to 90 rounds and no
game should reach the limit. The search starts from homes that look alike (as many neighbours,
spread apart) and moves one home at a time to a neighbouring province, exchanges two homes' seats,
or gives a home one soldier more or less, keeping a change when the judgement improves. The best
homes found are written back into data/maps/mapN.json.

Incomes follow the homes: a province nearer to one home than to any other pays by its distance
from that home (16 at the home, then 13, 11, 9), one as near to two homes pays 8, so that every
home has the same land around it to grow into. --apply places given homes without a search (the
committed maps' homes are listed in tools/mapgen/README.md).
"""
import argparse
import itertools
import json
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mapgen  # noqa: E402

ROOT = mapgen.ROOT
DATA = os.path.join(ROOT, "data")
FACTIONS = 5
BASE_UNITS = [0, 0, 0, 1, 1, 2]
EARLY = 15


def graph(m):
    names = [p["name"] for p in m["provinces"]]
    index = {n: i for i, n in enumerate(names)}
    nb = [[index[n] for n in p["neighbours"]] for p in m["provinces"]]
    return names, nb


def distances(nb, start):
    return mapgen.graph_dist([sorted(s) for s in nb], start)


# Incomes by the graph distance from the nearest home, for provinces nearer to one home than to
# any other; provinces as near to two homes (the marches between them) pay CONTESTED.
INCOME_BY_DISTANCE = [16, 13, 11, 9]
CONTESTED = 8


def nearest(nb, homes):
    """Per province: (distance to the nearest home, index of that home or None on a tie)."""
    d = [distances(nb, h) for h in homes]
    out = []
    for v in range(len(nb)):
        best = min(x[v] for x in d)
        who = [k for k, x in enumerate(d) if x[v] == best]
        out.append((best, who[0] if len(who) == 1 else None))
    return out


def apply(m, homes, extra, bonus=None):
    """homes[k]: province index of faction k+1; extra[k]: soldiers beyond the base army;
    bonus[k]: coins added to the income of home k+1's own province."""
    out = json.loads(json.dumps(m))
    nb = graph(m)[1]
    for v, (dist, who) in enumerate(nearest(nb, homes)):
        p = out["provinces"][v]
        p["owner"] = 0
        p["income"] = CONTESTED if who is None else INCOME_BY_DISTANCE[min(dist, len(INCOME_BY_DISTANCE) - 1)]
        if dist == 0 and bonus:
            p["income"] = max(5, min(20, p["income"] + bonus[who]))
    armies = []
    for k, h in enumerate(homes):
        out["provinces"][h]["owner"] = k + 1
        units = [0] * max(0, extra[k]) + BASE_UNITS if extra[k] >= 0 else BASE_UNITS[-extra[k]:]
        armies.append(dict(owner=k + 1, province=out["provinces"][h]["name"], units=units))
    out["armies"] = armies
    return out


class Judge:
    def __init__(self, sim, index, games, jobs, seed):
        self.sim, self.index, self.games, self.jobs, self.seed = sim, index, games, jobs, seed
        self.folder = tempfile.mkdtemp(prefix="ml_balance_")
        os.makedirs(os.path.join(self.folder, "maps"))
        for e in os.listdir(DATA):
            if e != "maps":
                os.symlink(os.path.join(DATA, e), os.path.join(self.folder, e))
        for i in range(3):
            if i != index:
                os.symlink(os.path.join(DATA, "maps", f"map{i}.json"), os.path.join(self.folder, "maps", f"map{i}.json"))
        self.cache = {}

    def __call__(self, m, key):
        if key in self.cache:
            return self.cache[key]
        with open(os.path.join(self.folder, "maps", f"map{self.index}.json"), "w") as f:
            f.write(mapgen.dump(m))
        report = os.path.join(self.folder, "run.md")
        r = subprocess.run([self.sim, "--map", str(self.index), "--seed", str(self.seed), "--turns", "300",
                            "--games", str(self.games), "--jobs", str(self.jobs), "--human", "ai",
                            "--assets", self.folder, "--csv", os.path.join(self.folder, "run.csv"),
                            "--report", report], capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit(f"marchlands-sim failed: {r.stderr}")
        result = read_report(open(report).read())
        result["score"] = score(result)
        self.cache[key] = result
        return result


def read_report(md):
    shares = [float(x) / 100 for x in re.findall(r"^\| \d \| \d+ of \d+ \(([\d.]+)%", md, re.M)]
    early = [float(x) / 100 for x in re.findall(r"^\| \d \| \d+ \(([\d.]+)%\) \|", md, re.M)]
    q = re.search(r"quartiles (\d+) / (\d+) / (\d+)", md)
    unended = int(re.search(r"\| none \| (\d+) games unended", md).group(1))
    return dict(shares=shares, early=early, median=int(q.group(2)) if q else 0, unended=unended)


def score(r):
    s = 0.0
    for v in r["shares"]:
        s += (v - 0.2) ** 2 + 4 * max(0.0, v - 0.27) ** 2 + 4 * max(0.0, 0.13 - v) ** 2
    for e in r["early"]:
        s += 2 * max(0.0, e - 0.06) ** 2
    if r["median"] < 30:
        s += ((30 - r["median"]) / 30) ** 2
    if r["median"] > 90:
        s += ((r["median"] - 90) / 90) ** 2
    s += 0.1 * r["unended"]
    return s


def candidate_homes(nb, rng, count, apart, fixed):
    """Sets of five provinces of two to four neighbours, not touching, at least two steps from
    each other (--apart steps), with the nearest other home about as far for each."""
    n = len(nb)
    dists = [distances(nb, i) for i in range(n)]
    degree = [len(x) for x in nb]
    found, seen = [], set()
    for _ in range(200000):
        if len(found) >= count:
            break
        chosen = rng.sample([v for v in range(n) if v not in fixed.values()], FACTIONS)
        for k, v in fixed.items():
            chosen[k] = v
        if len(set(chosen)) < FACTIONS or any(not 2 <= degree[c] <= 4 for c in chosen):
            continue
        if any(dists[a][b] < apart for a, b in itertools.combinations(chosen, 2)):
            continue
        near = [min(dists[a][b] for b in chosen if b != a) for a in chosen]
        if max(near) - min(near) > 1:
            continue
        key = tuple(sorted(chosen))
        if key in seen:
            continue
        seen.add(key)
        found.append(chosen)
    # Most alike first: regions (provinces nearest to each home) of one size, three neighbours.
    def likeness(chosen):
        regions = [0] * FACTIONS
        for _, who in nearest(nb, chosen):
            if who is not None:
                regions[who] += 1
        near = [min(dists[a][b] for b in chosen if b != a) for a in chosen]
        return (max(regions) - min(regions), sum(abs(degree[c] - 3) for c in chosen), max(near) - min(near))
    found.sort(key=likeness)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", required=True)
    ap.add_argument("--map", type=int, required=True)
    ap.add_argument("--games", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--rounds", type=int, default=40, help="changes tried at most")
    ap.add_argument("--seed", type=int, default=7, help="run seed of the judging games")
    ap.add_argument("--keep", action="store_true", help="start from the committed homes")
    ap.add_argument("--fix", action="append", default=[],
                    help="K=NAME: faction K keeps its home in province NAME (scripted tests walk from it)")
    ap.add_argument("--apart", type=int, default=3, help="steps between two homes at least")
    ap.add_argument("--apply", help="NAME,...: place the five homes here (factions 1 to 5) and stop; no search")
    ap.add_argument("--extra", default="0,0,0,0,0", help="with --apply: soldiers beyond the base army, per faction")
    ap.add_argument("--bonus", default="0,0,0,0,0", help="with --apply: coins added to each home's income")
    ap.add_argument("--samples", type=int, default=60, help="random home sets judged before the refinement")
    args = ap.parse_args()
    path = os.path.join(DATA, "maps", f"map{args.map}.json")
    m = json.load(open(path))
    names, nb = graph(m)
    if args.apply:
        homes = [names.index(n) for n in args.apply.split(",")]
        extra = [int(x) for x in args.extra.split(",")]
        bonus = [int(x) for x in args.bonus.split(",")]
        with open(path, "w") as f:
            f.write(mapgen.dump(apply(m, homes, extra, bonus)))
        print(f"{os.path.relpath(path, ROOT)}: homes {args.apply}, extra soldiers {extra}, home income bonus {bonus}")
        return
    rng = random.Random(args.map * 101 + 5)
    judge = Judge(args.sim, args.map, args.games, args.jobs, args.seed)
    fixed = {int(k) - 1: names.index(v) for k, v in (f.split("=", 1) for f in args.fix)}
    if args.keep:
        at = {a["owner"]: names.index(a["province"]) for a in m["armies"]}
        homes = [at[k + 1] for k in range(FACTIONS)]
        extra = [len(a["units"]) - len(BASE_UNITS) for a in sorted(m["armies"], key=lambda a: a["owner"])]
        bonus = [m["provinces"][homes[k]]["income"] - INCOME_BY_DISTANCE[0] for k in range(FACTIONS)]
    key = lambda h, e, b: (tuple(h), tuple(e), tuple(b))  # noqa: E731
    zero = [0] * FACTIONS
    if not args.keep:
        best, bonus = None, zero
        for h in candidate_homes(nb, rng, 4000, args.apart, fixed)[: args.samples]:
            r = judge(apply(m, h, zero, zero), key(h, zero, zero))
            print(f"sample {[names[x] for x in h]}: {r}", flush=True)
            if best is None or r["score"] < best["score"]:
                homes, extra, best = h, list(zero), r
    best = judge(apply(m, homes, extra, bonus), key(homes, extra, bonus))
    print(f"start {[names[h] for h in homes]} {extra} {bonus}: {best}", flush=True)
    dists = [distances(nb, i) for i in range(len(nb))]
    for step in range(args.rounds):
        shares = best["shares"]
        strong = max(range(FACTIONS), key=lambda k: shares[k])
        weak = min(range(FACTIONS), key=lambda k: shares[k])
        moves = []
        for k in range(FACTIONS):
            if k in fixed:
                continue
            for v in nb[homes[k]]:
                if v not in homes and all(dists[v][homes[j]] >= 2 for j in range(FACTIONS) if j != k):
                    moves.append(("move", k, v))
        if strong not in fixed and weak not in fixed:
            moves.append(("swap", strong, weak))
        for k in range(FACTIONS):
            moves += [("extra", k, +1), ("extra", k, -1), ("bonus", k, +2), ("bonus", k, -2), ("bonus", k, +1),
                      ("bonus", k, -1)]
        rng.shuffle(moves)
        improved = False
        for kind, k, v in moves:
            h, e, b = list(homes), list(extra), list(bonus)
            if kind == "move":
                h[k] = v
            elif kind == "swap":
                h[k], h[v] = h[v], h[k]
                e[k], e[v] = e[v], e[k]
                b[k], b[v] = b[v], b[k]
            elif kind == "extra":
                e[k] += v
                if not -3 <= e[k] <= 4:
                    continue
            else:
                b[k] += v
                if not -8 <= b[k] <= 4:
                    continue
            r = judge(apply(m, h, e, b), key(h, e, b))
            if r["score"] < best["score"]:
                homes, extra, bonus, best = h, e, b, r
                improved = True
                print(f"step {step}: {kind} {k + 1} -> {[names[x] for x in homes]} {extra} {bonus}: {best}", flush=True)
                break
        if not improved:
            print(f"step {step}: no change improves", flush=True)
            break
    with open(path, "w") as f:
        f.write(mapgen.dump(apply(m, homes, extra, bonus)))
    print(f"{os.path.relpath(path, ROOT)}: homes {[names[h] for h in homes]}, extra soldiers {extra}, "
          f"home income bonus {bonus}: {best}")


if __name__ == "__main__":
    main()
