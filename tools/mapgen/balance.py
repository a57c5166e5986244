#!/usr/bin/env python3
"""Places the five homes of a committed map so that no home is favoured, with the simulator as
the judge. Only the homes change: which province each faction starts in, and its starting army
(the province shapes, incomes and neighbours stay as mapgen made them).

    python3 tools/mapgen/balance.py --sim build/test/marchlands-sim --map 0 [--games 100] [--rounds 40]
    python3 tools/mapgen/balance.py --sim build/test/marchlands-sim --map 0 --apply A,B,C,D,E [--extra ..] [--bonus ..]
        [--region ..] [--tune N --seeds 1,2 --games 200 --jobs J]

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
committed maps' homes are listed in tools/mapgen/README.md); --bonus adds coins to a home's own
province, --region to every other province of its region (a home that moves later in the round or
has a longer frontier can be given a little more).

--tune N starts from the --apply settings and judges at most N changes, aimed first at the homes
furthest from a fifth of the wins (the strong one gives up a coin of income or a soldier, the weak
one gains one, or a home moves a step), over the games of every seed of --seeds: a change is kept
when the worst of those runs improves, so that it does not hold for one run seed only. Each kept
change is written to the map file at once, and printed as the --apply line that reproduces it.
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


def apply(m, homes, extra, bonus=None, region=None, own=None):
    """homes[k]: province index of faction k+1; extra[k]: soldiers beyond the base army;
    bonus[k]: coins added to the income of home k+1's own province; region[k]: coins added to
    every other province nearer to home k+1 than to any other home; own[k]: provinces of that
    region next to the home that faction k+1 holds from the start (first in its neighbour list)."""
    out = json.loads(json.dumps(m))
    nb = graph(m)[1]
    for v, (dist, who) in enumerate(nearest(nb, homes)):
        p = out["provinces"][v]
        p["owner"] = 0
        p["income"] = CONTESTED if who is None else INCOME_BY_DISTANCE[min(dist, len(INCOME_BY_DISTANCE) - 1)]
        if dist == 0 and bonus:
            p["income"] = max(5, min(24, p["income"] + bonus[who]))
        if dist > 0 and who is not None and region:
            p["income"] = max(5, min(20, p["income"] + region[who]))
    near = nearest(nb, homes)
    armies = []
    for k, h in enumerate(homes):
        out["provinces"][h]["owner"] = k + 1
        held = [v for v in nb[h] if near[v] == (1, k)][: own[k] if own else 0]
        for v in held:
            out["provinces"][v]["owner"] = k + 1
        units = [0] * max(0, extra[k]) + BASE_UNITS if extra[k] >= 0 else BASE_UNITS[-extra[k]:]
        armies.append(dict(owner=k + 1, province=out["provinces"][h]["name"], units=units))
    out["armies"] = armies
    return out


class Judge:
    def __init__(self, sim, index, games, jobs, seeds):
        self.sim, self.index, self.games, self.jobs, self.seeds = sim, index, games, jobs, seeds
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
        runs = []
        for seed in self.seeds:
            report = os.path.join(self.folder, "run.md")
            r = subprocess.run([self.sim, "--map", str(self.index), "--seed", str(seed), "--turns", "300",
                                "--games", str(self.games), "--jobs", str(self.jobs), "--human", "ai",
                                "--assets", self.folder, "--csv", os.path.join(self.folder, "run.csv"),
                                "--report", report], capture_output=True, text=True)
            if r.returncode != 0:
                raise SystemExit(f"marchlands-sim failed: {r.stderr}")
            runs.append(read_report(open(report).read()))
        # Judged by the worse of the runs, so that a change must hold under every run seed.
        result = max(runs, key=score)
        result = dict(result, score=max(score(x) for x in runs) + 0.25 * sum(score(x) for x in runs),
                      runs=[x["shares"] for x in runs])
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
        s += (v - 0.2) ** 2 + 10 * max(0.0, v - 0.27) ** 2 + 10 * max(0.0, 0.13 - v) ** 2
    for e in r["early"]:
        s += 10 * max(0.0, e - 0.07) ** 2
    if r["median"] < 33:
        s += 2 * ((33 - r["median"]) / 30) ** 2
    if r["median"] > 84:
        s += 2 * ((r["median"] - 84) / 30) ** 2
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


LIMITS = dict(extra=(-3, 4), bonus=(-8, 8), region=(-3, 3), own=(0, 2))
PARTS = ["homes", "extra", "bonus", "region", "own"]


def change(c, move, fixed):
    """Applies one change to the settings c; False when it leaves their limits."""
    kind, k, v = move
    if kind == "move":
        if v in c[0]:
            return False
        c[0][k] = v
    elif kind == "swap":
        for x in c:
            x[k], x[v] = x[v], x[k]
    else:
        part = PARTS.index(kind)
        c[part][k] += v
        lo, hi = LIMITS[kind]
        # A fixed home keeps its neighbours as they are too: scripted games march through them.
        if not lo <= c[part][k] <= hi or (kind == "own" and k in fixed):
            return False
    return True


def said(names, move):
    kind, k, v = move
    return f"{kind} {k + 1} {names[v] if kind == 'move' else v + 1 if kind == 'swap' else v}"


def tune(path, m, names, nb, judge, start, fixed, budget, log, jumps=1):
    """Hill climbing from `start` (homes, extra, bonus, region), changes aimed first at the homes
    furthest from a fifth of the wins: the strong one gives up coins or a soldier, the weak one
    gains them, or a home moves one step; the first change that improves the judgement is kept."""
    dists = [distances(nb, i) for i in range(len(nb))]
    cur = [list(x) for x in start]
    key = lambda c: tuple(tuple(x) for x in c)  # noqa: E731
    best = judge(apply(m, *cur), key(cur))
    log(f"start {fmt(names, cur)}: {best}")
    evaluated = 0
    rng = random.Random(len(nb))
    while evaluated < budget:
        runs = best["runs"]
        mean = [sum(r[k] for r in runs) / len(runs) for k in range(FACTIONS)]
        order = sorted(range(FACTIONS), key=lambda k: -abs(mean[k] - 0.2))
        moves = []
        for k in order:
            sign = -1 if mean[k] > 0.2 else 1
            moves += [("bonus", k, sign), ("bonus", k, 2 * sign), ("region", k, sign), ("extra", k, sign),
                      ("own", k, sign), ("bonus", k, 3 * sign)]
            if k not in fixed:
                moves += [("move", k, v) for v in nb[cur[0][k]]
                          if v not in cur[0] and all(dists[v][cur[0][j]] >= 2 for j in range(FACTIONS) if j != k)]
        strong, weak = order[0] if mean[order[0]] > 0.2 else None, None
        for k in order:
            if mean[k] < 0.2:
                weak = k
                break
        if strong is not None and weak is not None and strong not in fixed and weak not in fixed:
            moves.insert(3, ("swap", strong, weak))
        extra_moves = [(kind, k, d) for k in range(FACTIONS) for kind in ("bonus", "region", "extra", "own")
                       for d in (1, -1)]
        rng.shuffle(extra_moves)
        moves += extra_moves
        if jumps > 1:
            # Changes of several settings at once, drawn from the list above.
            moves = [tuple(rng.sample(moves, jumps)) for _ in range(len(moves))]
        else:
            moves = [(x,) for x in moves]
        improved = False
        for move in moves:
            c = [list(x) for x in cur]
            if not all(change(c, x, fixed) for x in move):
                continue
            if key(c) in judge.cache:
                continue
            r = judge(apply(m, *c), key(c))
            evaluated += 1
            if r["score"] < best["score"]:
                cur, best, improved = c, r, True
                log(f"{evaluated}: {' '.join(said(names, x) for x in move)} -> {fmt(names, cur)}: {best}")
                with open(path + ".new", "w") as f:
                    f.write(mapgen.dump(apply(m, *cur)))
                os.replace(path + ".new", path)
                break
            if evaluated >= budget:
                break
        if not improved:
            log("no change improves")
            break
    return cur, best


def fmt(names, c):
    return (f"--apply {','.join(names[h] for h in c[0])} --extra={','.join(map(str, c[1]))} "
            f"--bonus={','.join(map(str, c[2]))} --region={','.join(map(str, c[3]))} --own={','.join(map(str, c[4]))}")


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
    ap.add_argument("--region", default="0,0,0,0,0", help="with --apply: coins added to the other provinces of each home's region")
    ap.add_argument("--own", default="0,0,0,0,0", help="with --apply: provinces next to each home held from the start")
    ap.add_argument("--jumps", type=int, default=1, help="with --tune: settings changed at once (drawn at random)")
    ap.add_argument("--out", help="with --tune: write the best map here instead of data/maps/mapN.json")
    ap.add_argument("--tune", type=int, default=0,
                    help="with --apply: judge at most this many changes from the given homes instead of writing them")
    ap.add_argument("--seeds", default=None, help="run seeds of the judging games, comma-separated (default: --seed)")
    ap.add_argument("--samples", type=int, default=60, help="random home sets judged before the refinement")
    args = ap.parse_args()
    path = os.path.join(DATA, "maps", f"map{args.map}.json")
    m = json.load(open(path))
    names, nb = graph(m)
    if args.apply:
        homes = [names.index(n) for n in args.apply.split(",")]
        extra = [int(x) for x in args.extra.split(",")]
        bonus = [int(x) for x in args.bonus.split(",")]
        region = [int(x) for x in args.region.split(",")]
        own = [int(x) for x in args.own.split(",")]
        if args.tune:
            seeds = [int(x) for x in (args.seeds or str(args.seed)).split(",")]
            judge = Judge(args.sim, args.map, args.games, args.jobs, seeds)
            fixed = {int(k) - 1 for k, _ in (f.split("=", 1) for f in args.fix)}
            cur, best = tune(args.out or path, m, names, nb, judge, [homes, extra, bonus, region, own], fixed, args.tune,
                             lambda t: print(t, flush=True), args.jumps)
            print(f"best {fmt(names, cur)}: {best}")
            return
        with open(path, "w") as f:
            f.write(mapgen.dump(apply(m, homes, extra, bonus, region, own)))
        print(f"{os.path.relpath(path, ROOT)}: homes {args.apply}, extra soldiers {extra}, "
              f"home income bonus {bonus}, region income bonus {region}, provinces held {own}")
        return
    rng = random.Random(args.map * 101 + 5)
    judge = Judge(args.sim, args.map, args.games, args.jobs, [args.seed])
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
