#!/usr/bin/env bash
# Plays short scripts in the real game window under Xvfb at 16:9 and 4:3 and checks that what
# they open was drawn: the recruitment menu, the side menu with the skill tree, and the parameter
# panel after a purchase. Each picture must have many colours, no colour covering most of it,
# no missing art, and differ clearly from the plain map at the same size. The pictures stay in
# OUT_DIR when one is given.
#   tools/campaign_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail

fail() { echo "campaign_shots: FAILED: $*" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
[ -n "$build" ] || fail "usage: tools/campaign_shots.sh BUILD_DIR [OUT_DIR]"
game="$build/src/marchlands"
[ -x "$game" ] || fail "no game program at $game (build the 'marchlands' target first)"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"
command -v convert >/dev/null || fail "ImageMagick's convert is not installed (Debian package imagemagick)"
scripts="$root/tests/scenarios/shots"

if [ -n "${2:-}" ]; then
  out="$2"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi

# shot NAME SIZE [SCRIPT]: one run of the game, its last frame in $out/NAME_SIZE.png
shot() {
  local name="$1" size="$2" script="${3:-}"
  local png="$out/${name}_${size}.png" log="$out/${name}_${size}.log"
  local args=(--map 0 --color 1 --seed 5 --windowed "$size" --quit-after-frames 3 --screenshot "$png"
              --data-dir "$out/save_${name}_${size}")
  [ -n "$script" ] && args+=(--script "$script")
  SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 ${size}x24" "$game" "${args[@]}" >"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; fail "$name at $size: the game failed"; }
  [ -s "$png" ] || fail "$name at $size: no screenshot"
  ! grep -q "art: missing\|art: cannot" "$log" || { grep "art:" "$log" | sort -u >&2; fail "$name at $size: art is missing"; }
}

for size in 1280x720 1024x768; do
  shot map "$size"
  base="$out/map_${size}.png"
  for view in recruit_menu skill_tree param_panel; do
    shot "$view" "$size" "$scripts/$view.script"
    png="$out/${view}_${size}.png"
    colours="$(convert "$png" -format '%k' info:)"
    pixels="$(convert "$png" -format '%[fx:w*h]' info:)"
    top="$(convert "$png" -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
    share=$(( top * 100 / pixels ))
    # Pixels that differ from the plain map by more than a small fuzz.
    changed="$(compare -metric AE -fuzz 6% "$png" "$base" null: 2>&1 | sed -E 's/[^0-9.].*//')"
    changed_share=$(( ${changed%.*} * 100 / pixels ))
    echo "campaign_shots: $view at $size: $colours colours, most common colour ${share}%, ${changed_share}% differs from the map"
    [ "$colours" -ge 200 ] || fail "$view at $size: only $colours colours"
    [ "$share" -le 85 ] || fail "$view at $size: one colour covers ${share}%"
    [ "$changed_share" -ge 8 ] || fail "$view at $size: hardly differs from the plain map (${changed_share}%)"
  done
done
echo "campaign_shots: passed"
