#!/usr/bin/env bash
# The speed and memory figures the game is held to, side by side with bare SDL baselines measured
# in the same rounds. Every case runs once per round, the rounds one after another, so a busy
# machine slows game and baseline alike; prints each figure's median, its spread over the rounds
# ((max - min) / median) and the ratio to its baseline.
#   tools/bench.sh BUILD_DIR [ROUNDS]        (ROUNDS: 5)
#   Peak memory (tools/memcheck.sh: the map-2 sweep and the battle of 26 against 6, several minutes
#   each under a loaded Xvfb) varies little from run to run and is measured in the first round only;
#   ML_BENCH_MEMORY=all measures it every round, ML_BENCH_MEMORY=0 not at all; the battle (some
#   4,000 frames) only with ML_BENCH_BATTLE_MEMORY=1. ML_BENCH_KEEP=DIR
#   keeps the raw outputs of every round there.
# Rendered figures run under Xvfb (1280x720, the renderer SDL picks there); the build should be
# optimised (tools/test.sh's or /work/wt/build.sh's build/test). Debian's libbenchmark is itself a
# debug build and says so in its header ("Library was built as DEBUG"): that only slows its own
# loop, not the code measured, and is left as it is.
set -uo pipefail

fail() { echo "bench: FAILED: $*" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
rounds="${2:-5}"
[ -n "$build" ] || fail "usage: tools/bench.sh BUILD_DIR [ROUNDS]"
build="$(cd "$build" && pwd)"
b="$build/bench"
bare="$build/tools/memcheck"
for p in "$b/bench_battle_render" "$b/bench_frame" "$b/bench_battle_units" "$b/bench_startup" \
  "$bare/bare_sprites" "$bare/bare_window"; do
  [ -x "$p" ] || fail "no program at $p (build the benchmarks, bare_sprites and bare_window first)"
done
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"

raw="${ML_BENCH_KEEP:-$(mktemp -d)}"
mkdir -p "$raw"
[ -n "${ML_BENCH_KEEP:-}" ] || trap 'rm -rf "$raw"' EXIT
export SDL_AUDIODRIVER=dummy

# Value of column `col` in the row of a Google Benchmark CSV whose name matches `re`.
csvget() {  # file re col
  awk -F, -v re="$2" -v col="$3" '
    NR == 1 || /^name,/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); idx[h] = i }; next }
    { n = $1; gsub(/"/, "", n); if (n ~ re) { v = $idx[col]; gsub(/"/, "", v); print v; exit } }' "$1"
}
# Appends one round's value of a figure.
note() { [ -z "$2" ] || echo "$2" >>"$raw/fig.$1"; }

echo "bench: $rounds rounds; raw outputs in $raw"
for ((r = 1; r <= rounds; ++r)); do
  echo "bench: round $r of $rounds"
  # Rendered: the battle frame, the two bare sprite programs (given the battle's quads and pixels)
  # and the start-ups, all on one virtual display.
  timeout 900 xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -u
    b="$1"; bare="$2"; raw="$3"; r="$4"
    "$b/bench_battle_render" --benchmark_filter="BM_BattleFrame/600" --benchmark_min_time=3 \
      --benchmark_format=csv >"$raw/battle.$r.csv" 2>"$raw/battle.$r.err"
    line=$(grep "BM_BattleFrame/600" "$raw/battle.$r.csv")
    hdr=$(grep "^name," "$raw/battle.$r.csv")
    col() { echo "$hdr" | tr , "\n" | grep -n "^\"*$1\"*\$" | cut -d: -f1; }
    quads=$(echo "$line" | cut -d, -f"$(col quads)")
    mpx=$(echo "$line" | cut -d, -f"$(col Mpx)")
    "$bare/bare_sprites" 1280x720 600 "$mpx" 3 >"$raw/bare600.$r.txt" 2>&1
    "$bare/bare_sprites" 1280x720 "${quads%.*}" "$mpx" 3 >"$raw/barequads.$r.txt" 2>&1
    ML_STARTUP_DISPLAY=1 "$b/bench_startup" --benchmark_filter="Windowed|Bare" \
      --benchmark_enable_random_interleaving=true --benchmark_format=csv >"$raw/startup.$r.csv" 2>"$raw/startup.$r.err"
  ' _ "$b" "$bare" "$raw" "$r" || fail "the rendered runs of round $r failed (see $raw)"
  "$b/bench_frame" --benchmark_filter='armies:(5|20|60|200)/' --benchmark_min_time=0.5 \
    --benchmark_enable_random_interleaving=true --benchmark_format=csv >"$raw/frame.$r.csv" 2>/dev/null ||
    fail "bench_frame failed"
  "$b/bench_battle_units" --benchmark_filter='BM_BattleStep/(50|1000)$' --benchmark_min_time=1 \
    --benchmark_enable_random_interleaving=true --benchmark_format=csv >"$raw/units.$r.csv" 2>/dev/null ||
    fail "bench_battle_units failed"
  memory=0
  case "${ML_BENCH_MEMORY:-1}" in 0) ;; all) memory=1 ;; *) [ "$r" -eq 1 ] && memory=1 ;; esac
  if [ "$memory" = 1 ]; then
    ML_MEMCHECK_ALLOW_MB=100000 "$root/tools/memcheck.sh" "$build" 2 >"$raw/memsweep.$r.txt" 2>&1 ||
      echo "bench: memcheck (sweep) failed, left out (see $raw/memsweep.$r.txt)"
    # The battle plays some 4,000 frames in its window (several minutes, longer on a busy machine).
    if [ "${ML_BENCH_BATTLE_MEMORY:-0}" = 1 ]; then
      ML_MEMCHECK_ALLOW_MB=100000 "$root/tools/memcheck.sh" "$build" battle \
        >"$raw/membattle.$r.txt" 2>&1 || echo "bench: memcheck (battle) failed, left out (see $raw/membattle.$r.txt)"
    fi
  fi

  f="$raw/battle.$r.csv"
  note battle_fps "$(csvget "$f" 'BM_BattleFrame/600' fps)"
  note battle_quads "$(csvget "$f" 'BM_BattleFrame/600' quads)"
  note battle_mpx "$(csvget "$f" 'BM_BattleFrame/600' Mpx)"
  note bare600_fps "$(sed -n 's/.*fps=\([0-9.]*\).*/\1/p' "$raw/bare600.$r.txt")"
  note barequads_fps "$(sed -n 's/.*fps=\([0-9.]*\).*/\1/p' "$raw/barequads.$r.txt")"
  note battle_ratio "$(awk -v a="$(tail -n 1 "$raw/fig.battle_fps")" -v b="$(tail -n 1 "$raw/fig.bare600_fps")" \
    'BEGIN { if (b > 0) printf "%.3f", a / b }')"
  f="$raw/frame.$r.csv"
  for n in 5 20 60 200; do
    note "frame_${n}_march" "$(csvget "$f" "armies:$n/marching:1" real_time)"
    note "frame_${n}_stand" "$(csvget "$f" "armies:$n/marching:0" real_time)"
  done
  f="$raw/units.$r.csv"
  u50="$(csvget "$f" 'BM_BattleStep/50$' per_unit)"
  u1000="$(csvget "$f" 'BM_BattleStep/1000$' per_unit)"
  note unit_ratio "$(awk -v a="$u1000" -v b="$u50" 'BEGIN { printf "%.3f", a / b }')"
  f="$raw/startup.$r.csv"
  note start_new "$(csvget "$f" 'BM_WindowedStartupToFirstFrame' real_time)"
  note start_cont "$(csvget "$f" 'BM_WindowedContinuedStartupToFirstFrame' real_time)"
  note start_bare "$(csvget "$f" 'BM_BareWindowFirstFrame' real_time)"
  note start_cold "$(csvget "$f" 'BM_WindowedColdContinuedStartupToFirstFrame' real_time)"
  for k in new cont; do
    note "start_${k}_ratio" "$(awk -v a="$(tail -n 1 "$raw/fig.start_$k")" -v b="$(tail -n 1 "$raw/fig.start_bare")" \
      'BEGIN { if (b > 0) printf "%.3f", a / b }')"
  done
  if [ "$memory" = 1 ]; then
    for m in memsweep membattle; do
      [ -s "$raw/$m.$r.txt" ] || continue
      note "${m}_game" "$(sed -n 's/.*game peak \([0-9]*\) MB.*/\1/p' "$raw/$m.$r.txt")"
      note "${m}_bare" "$(sed -n 's/.*bare window peak \([0-9]*\) MB.*/\1/p' "$raw/$m.$r.txt")"
      note "${m}_diff" "$(sed -n 's/.*difference \([0-9-]*\) MB.*/\1/p' "$raw/$m.$r.txt")"
    done
  fi
done

# median and spread of a figure's rounds (a ratio to a baseline is taken in each round, then its
# median: a busy moment slows both sides of one round alike): "median spread%" (spread = (max - min) / median)
stats() {
  sort -g "$raw/fig.$1" 2>/dev/null | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- -"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4g %.0f%%\n", m, m != 0 ? (v[NR] - v[1]) / m * 100 : 0 }'
}
med() { stats "$1" | cut -d" " -f1; }
spr() { stats "$1" | cut -d" " -f2; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b != 0 ? a / b : 0 }'; }
verdict() { awk -v v="$1" -v g="$2" -v dir="$3" 'BEGIN { ok = dir == "min" ? v >= g : v <= g; print ok ? "met" : "NOT met" }'; }

echo
echo "bench: medians of $rounds rounds (spread = (max - min) / median over the rounds)"
printf '%-58s %12s %8s %s\n' "figure" "median" "spread" "goal"
bf=$(med battle_fps); b6=$(med bare600_fps); bq=$(med barequads_fps)
printf '%-58s %9s fps %8s\n' "battle frame, 600 soldiers, 1280x720" "$bf" "$(spr battle_fps)"
printf '%-58s %9s fps %8s\n' "  bare: 600 alpha sprites, one geometry call, same pixels" "$b6" "$(spr bare600_fps)"
printf '%-58s %9s fps %8s\n' "  bare: the battle's quads and pixels" "$bq" "$(spr barequads_fps)"
r=$(med battle_ratio)
printf '%-58s %12s %8s >= 0.80 of bare 600: %s\n' "  battle / bare 600 sprites (median of the rounds' ratios)" "$r" \
  "$(spr battle_ratio)" "$(verdict "$r" 0.8 min)"
printf '%-58s %12s %8s\n' "  what the frame draws: quads / Mpx" "$(med battle_quads) / $(med battle_mpx)" ""
for n in 5 20 60 200; do
  printf '%-58s %9s us %8s' "map frame with fixed steps, $n armies marching" "$(med frame_${n}_march)" "$(spr frame_${n}_march)"
  case $n in
    60) echo " <= 100 us: $(verdict "$(med frame_60_march)" 100 max)" ;;
    200) echo " <= 150 us: $(verdict "$(med frame_200_march)" 150 max)" ;;
    *) echo ;;
  esac
  printf '%-58s %9s us %8s\n' "map frame with fixed steps, $n armies standing" "$(med frame_${n}_stand)" "$(spr frame_${n}_stand)"
done
ur=$(med unit_ratio)
printf '%-58s %12s %8s <= 1.2 and spread <= 15%%: %s\n' "battle step, per unit at 1,000 / at 50" "$ur" "$(spr unit_ratio)" \
  "$(awk -v v="$ur" -v s="$(spr unit_ratio | tr -d %)" 'BEGIN { print v <= 1.2 && s <= 15 ? "met" : "NOT met" }')"
sn=$(med start_new); sc=$(med start_cont); sb=$(med start_bare)
printf '%-58s %9s ms %8s\n' "first frame: bare SDL window and renderer" "$sb" "$(spr start_bare)"
r=$(med start_new_ratio)
printf '%-58s %9s ms %8s x%s of bare, <= 1.3: %s\n' "first frame: new campaign's menu" "$sn" "$(spr start_new)" "$r" "$(verdict "$r" 1.3 max)"
r=$(med start_cont_ratio)
printf '%-58s %9s ms %8s x%s of bare, <= 1.3: %s\n' "first frame: continued late campaign (map 2, 40 armies)" "$sc" "$(spr start_cont)" "$r" "$(verdict "$r" 1.3 max)"
sk=$(med start_cold)
printf '%-58s %9s ms %8s x%s of bare\n' "  the same with its art cache emptied (first start ever)" "$sk" "$(spr start_cold)" "$(ratio "$sk" "$sb")"
if [ "${ML_BENCH_MEMORY:-1}" != 0 ]; then
  for m in memsweep:"map-2 zoom and drag sweep" membattle:"fought battle of 26 against 6"; do
    k=${m%%:*}
    [ -s "$raw/fig.${k}_diff" ] || continue
    printf '%-58s %9s MB %8s <= 60 MB over bare (%s MB): %s\n' "peak memory over bare window, ${m#*:}" "$(med ${k}_diff)" \
      "$(spr ${k}_diff)" "$(med ${k}_bare)" "$(verdict "$(med ${k}_diff)" 60 max)"
  done
fi
echo
echo "bench: rounds, in order:"
for f in "$raw"/fig.*; do printf '  %-16s %s\n' "${f##*/fig.}" "$(tr '\n' ' ' <"$f")"; done
