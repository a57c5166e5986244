#!/usr/bin/env bash
# Plays the pre-battle menu and a fought battle in the real game window under Xvfb at 16:9,
# 19.5:9 and 4:3, and checks the pictures: many colours, no colour covering most of it, no missing
# art, and the battle clearly different from the menu. The pictures stay in OUT_DIR when given.
#   tools/battle_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail

fail() { echo "battle_shots: FAILED: $*" >&2; exit 1; }

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
[ -n "$build" ] || fail "usage: tools/battle_shots.sh BUILD_DIR [OUT_DIR]"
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

# shot NAME SIZE SCRIPT: one run of the game, its last frame in $out/NAME_SIZE.png
shot() {
  local name="$1" size="$2" script="$3"
  local png="$out/${name}_${size}.png" log="$out/${name}_${size}.log"
  local args=(--map 0 --color 1 --seed 5 --passive-computers --windowed "$size" --quit-after-frames 3
              --screenshot "$png" --data-dir "$out/save_${name}_${size}" --script "$script")
  SDL_AUDIODRIVER=dummy timeout 240 xvfb-run -a -s "-screen 0 ${size}x24" "$game" "${args[@]}" >"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; fail "$name at $size: the game failed"; }
  [ -s "$png" ] || fail "$name at $size: no screenshot"
  ! grep -q "art: missing\|art: cannot" "$log" || { grep "art:" "$log" | sort -u >&2; fail "$name at $size: art is missing"; }
  local colours pixels top share
  colours="$(convert "$png" -format '%k' info:)"
  pixels=$(( $(convert "$png" -format '%w*%h' info:) ))
  top="$(convert "$png" -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
  share=$(( top * 100 / pixels ))
  echo "battle_shots: $name at $size: $colours colours, most common colour ${share}%"
  [ "$colours" -ge 200 ] || fail "$name at $size: only $colours colours"
  [ "$share" -le 85 ] || fail "$name at $size: one colour covers ${share}%"
}

# 16:9, 19.5:9 and 4:3
for size in 1280x720 1560x720 960x720; do
  shot battle_menu "$size" "$scripts/battle_menu.script"
  shot battle_field "$size" "$scripts/battle_field.script"
  changed="$(compare -metric AE -fuzz 6% "$out/battle_field_${size}.png" "$out/battle_menu_${size}.png" null: 2>&1 \
    | awk '{ printf "%d", $1 }')"
  pixels=$(( $(convert "$out/battle_field_${size}.png" -format '%w*%h' info:) ))
  changed_share=$(( changed * 100 / pixels ))
  echo "battle_shots: the field at $size differs from the menu in ${changed_share}%"
  [ "$changed_share" -ge 30 ] || fail "the field at $size hardly differs from the menu (${changed_share}%)"
done
echo "battle_shots: passed"
