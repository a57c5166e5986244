#!/usr/bin/env bash
# The front end and the campaign's overlays in the real window under Xvfb at 16:9 and 4:3: the main
# menu, the map choice, the loading bar and both tutorial pages through the game's own presses,
# and both end screens and the exchange menu through the overlay_shot program. Each picture must
# have many colours, no colour covering most of it and no missing art. The pictures stay in
# OUT_DIR when one is given.
#   tools/menu_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail

fail() { echo "menu_shots: FAILED: $*" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
[ -n "$build" ] || fail "usage: tools/menu_shots.sh BUILD_DIR [OUT_DIR]"
game="$build/src/marchlands"
overlay="$build/tests/frontend/overlay_shot"
for p in "$game" "$overlay"; do [ -x "$p" ] || fail "no program at $p (build it first)"; done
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

check() {
  local name="$1" size="$2" log="$3" png="$out/${1}_${2}.png"
  [ -s "$png" ] || fail "$name at $size: no screenshot"
  ! grep -q "art: missing\|art: cannot" "$log" || { grep "art:" "$log" | sort -u >&2; fail "$name at $size: art is missing"; }
  local colours pixels top share
  colours="$(convert "$png" -format '%k' info:)"
  pixels="$(convert "$png" -format '%[fx:w*h]' info:)"
  top="$(convert "$png" -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
  share=$(( top * 100 / pixels ))
  echo "menu_shots: $name at $size: $colours colours, most common colour ${share}%"
  [ "$colours" -ge 200 ] || fail "$name at $size: only $colours colours"
  [ "$share" -le 60 ] || fail "$name at $size: one colour covers ${share}%"
}

# game NAME SIZE [SCRIPT]: the program from its menu, its last frame after the script.
game_shot() {
  local name="$1" size="$2" script="${3:-}" log="$out/${1}_${2}.log"
  local args=(--seed 5 --windowed "$size" --quit-after-frames 1 --screenshot "$out/${name}_${size}.png"
              --data-dir "$out/save_${name}_${size}")
  [ -n "$script" ] && args+=(--script "$script")
  SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 ${size}x24" "$game" "${args[@]}" >"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; fail "$name at $size: the game failed"; }
  check "$name" "$size" "$log"
}

overlay_shot() {
  local name="$1" size="$2" log="$out/${1}_${2}.log"
  SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 ${size}x24" "$overlay" "$name" --size "$size" \
    --screenshot "$out/${name}_${size}.png" >"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "$name at $size: failed"; }
  check "$name" "$size" "$log"
}

for size in 1280x720 1024x768; do
  game_shot menu "$size"
  for view in menu_map_choice menu_loading menu_credits tutorial_page0 tutorial_page1; do
    game_shot "$view" "$size" "$scripts/$view.script"
  done
  for view in win defeat exchange; do overlay_shot "$view" "$size"; done
done
echo "menu_shots: every view drawn"
