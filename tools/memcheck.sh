#!/usr/bin/env bash
# Peak memory of the game in a real window against a bare window of the same size, side by
# side under one virtual display setting: the game plays a sweep of zooms and drags over a map
# (tools/memcheck/sweep.script); the baseline is an SDL window with a renderer and one
# screen-sized texture (tools/memcheck/bare_window). Prints both peaks and the difference and
# fails when the difference is over the allowance.
#   tools/memcheck.sh BUILD_DIR [MAP [SCRIPT]]
#   tools/memcheck.sh BUILD_DIR battle
# A SCRIPT of its own (a scripted game, e.g. tests/scenarios/fought_battle.script on map 0) plays in
# place of the sweep, against passive computer players as the scenario scripts do. `battle`: a
# fought battle of 26 against 6 on map 0 (the campaign of big_battle_save continued and played by
# tools/memcheck/big_battle.script).
#   ML_MEMCHECK_SIZE (1920x1080), ML_MEMCHECK_ALLOW_MB (120), ML_MEMCHECK_SHOT (a PNG of the last frame)
set -uo pipefail

fail() { echo "memcheck: FAILED: $*" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
map="${2:-2}"
script="${3:-}"
size="${ML_MEMCHECK_SIZE:-1920x1080}"
allow_mb="${ML_MEMCHECK_ALLOW_MB:-120}"
[ -n "$build" ] || fail "usage: tools/memcheck.sh BUILD_DIR [MAP [SCRIPT]] | BUILD_DIR battle"
game="$build/src/marchlands"
bare="$build/tools/memcheck/bare_window"
peak="$build/tools/memcheck/peak_rss"
saver="$build/tools/memcheck/big_battle_save"
needed=("$game" "$bare" "$peak")
[ "$map" = battle ] && needed+=("$saver")
for p in "${needed[@]}"; do
  [ -x "$p" ] || fail "no program at $p (build the marchlands, bare_window, peak_rss and big_battle_save targets first)"
done
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# No sound card is expected here: the dummy driver still opens the mixer, so music plays as it
# would on a real device (and is counted).
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# The game prints what its caches held at most when it closes.
export ML_MEMORY_REPORT=1

run() {  # name, peak file, program and arguments...
  local name="$1" out="$2"
  shift 2
  timeout 600 xvfb-run -a -s "-screen 0 ${size}x24" "$peak" "$out" "$@" >"$work/$name.log" 2>&1
  local rc=$?
  if [ "$rc" -ne 0 ] || [ ! -s "$out" ]; then
    tail -n 30 "$work/$name.log" >&2
    [ "$rc" -eq 124 ] && fail "$name did not finish within 600 s"
    fail "$name exited with status $rc"
  fi
}

shot=()
[ -n "${ML_MEMCHECK_SHOT:-}" ] && shot=(--screenshot "$ML_MEMCHECK_SHOT")
played=(--script "$root/tools/memcheck/sweep.script")
what="sweep"
if [ -n "$script" ]; then
  [ -f "$script" ] || fail "no script at $script"
  played=(--script "$script" --passive-computers)
  what="$(basename "$script" .script)"
fi
campaign=(--map "$map" --color 1)
if [ "$map" = battle ]; then
  "$saver" "$work/save" || fail "big_battle_save could not write the campaign"
  # A frame step of its own: the battle plays as it does headless (seed 1), whatever the frame rate.
  campaign=(--continue --seed 1)
  export ML_FRAME_SECONDS=0.0166667
  played=(--script "$root/tools/memcheck/big_battle.script" --passive-computers)
  what="battle of 26 against 6"
  map=0
fi
run bare "$work/bare.kb" "$bare" "$size" 120
run game "$work/game.kb" "$game" "${campaign[@]}" --windowed "$size" --data-dir "$work/save" \
  "${played[@]}" --quit-after-frames 30 "${shot[@]}"

bare_kb="$(cat "$work/bare.kb")"
game_kb="$(cat "$work/game.kb")"
diff_kb=$((game_kb - bare_kb))
echo "memcheck: ${size}, map $map $what: game peak $((game_kb / 1024)) MB (VmHWM ${game_kb} kB)," \
  "bare window peak $((bare_kb / 1024)) MB (VmHWM ${bare_kb} kB), difference $((diff_kb / 1024)) MB" \
  "(allowed ${allow_mb} MB)"
breakdown="$(grep -h "^Memory breakdown" "$work/game.log" | tail -n 1)"
atpeak="$(grep -h "^Memory at the resident peak" "$work/game.log" | tail -n 1)"
[ -n "$breakdown" ] && echo "memcheck: ${breakdown} (texture pixels, 4 bytes each; the software renderer keeps them in the process)"
[ -n "$atpeak" ] && echo "memcheck: ${atpeak}"
[ "$diff_kb" -le $((allow_mb * 1024)) ] || fail "the game peaks $((diff_kb / 1024)) MB above the bare window (at most ${allow_mb} MB)"
echo "memcheck: passed"
