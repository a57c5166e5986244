#!/usr/bin/env bash
# Runs the game in a real window under Xvfb for a fixed number of frames, saves the last frame
# and checks that the map was drawn: the program exits 0, the picture has many colours and is
# not mostly one colour.
#   tools/xvfb_check.sh BUILD_DIR [MAP]
set -uo pipefail

fail() { echo "xvfb_check: FAILED: $*" >&2; exit 1; }

build="${1:-}"
map="${2:-0}"
[ -n "$build" ] || fail "usage: tools/xvfb_check.sh BUILD_DIR [MAP]"
game="$build/src/marchlands"
[ -x "$game" ] || fail "no game program at $game (build the 'marchlands' target first)"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"
command -v convert >/dev/null || fail "ImageMagick's convert is not installed (Debian package imagemagick)"

# Enough colours that more than a flat backdrop and a few labels are on screen.
min_colours="${ML_XVFB_MIN_COLOURS:-64}"
max_share="${ML_XVFB_MAX_SHARE:-90}"  # % of pixels the most common colour may cover
frames="${ML_XVFB_FRAMES:-120}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shot="$work/frame.png"
log="$work/game.log"

# No sound card is expected here; the game falls back to silent sound by itself.
SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
  timeout 180 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --map "$map" --color 1 --quit-after-frames "$frames" --screenshot "$shot" \
  --data-dir "$work/save" >"$log" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  tail -n 30 "$log" >&2
  [ "$rc" -eq 124 ] && fail "the game did not quit within 180 s"
  fail "the game exited with status $rc"
fi
[ -s "$shot" ] || { tail -n 30 "$log" >&2; fail "no screenshot was written to $shot"; }

size="$(convert "$shot" -format '%wx%h' info: 2>/dev/null)" || fail "the screenshot is not a readable image"
colours="$(convert "$shot" -format '%k' info:)"
pixels="$(convert "$shot" -format '%[fx:w*h]' info:)"
# Count of the most common colour, from the histogram.
top="$(convert "$shot" -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
share=$(( top * 100 / pixels ))

echo "xvfb_check: map $map, ${size} px, $colours colours, most common colour covers ${share}%"
[ "$colours" -ge "$min_colours" ] || fail "only $colours colours (want at least $min_colours): the map was not drawn"
[ "$share" -le "$max_share" ] || fail "one colour covers ${share}% of the frame (at most ${max_share}%): the map was not drawn"
echo "xvfb_check: passed"
