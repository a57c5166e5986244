#!/usr/bin/env bash
# Draws the skill tree and its menus in a real window under Xvfb at 16:9 and 4:3 (the program
# tests/tech/tech_shot) and checks each frame was drawn: many colours, no colour covering most
# of it. The pictures stay in OUT_DIR when one is given.
#   tools/tech_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail

fail() { echo "tech_shots: FAILED: $*" >&2; exit 1; }

build="${1:-}"
[ -n "$build" ] || fail "usage: tools/tech_shots.sh BUILD_DIR [OUT_DIR]"
shot_prog="$build/tests/tech/tech_shot"
[ -x "$shot_prog" ] || fail "no program at $shot_prog (build the 'tech_shot' target first)"
command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"
command -v convert >/dev/null || fail "ImageMagick's convert is not installed (Debian package imagemagick)"

if [ -n "${2:-}" ]; then
  out="$2"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi

for size in 1280x720 1024x768; do
  for view in tree detail formation; do
    shot="$out/${view}_${size}.png"
    log="$out/${view}_${size}.log"
    SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 ${size}x24" \
      "$shot_prog" --size "$size" --view "$view" --screenshot "$shot" >"$log" 2>&1 \
      || { tail -n 20 "$log" >&2; fail "$view at $size: the program failed"; }
    [ -s "$shot" ] || fail "$view at $size: no screenshot"
    ! grep -q "art: missing\|art: cannot" "$log" || { grep "art:" "$log" >&2; fail "$view at $size: art is missing"; }
    colours="$(convert "$shot" -format '%k' info:)"
    pixels="$(convert "$shot" -format '%[fx:w*h]' info:)"
    top="$(convert "$shot" -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
    share=$(( top * 100 / pixels ))
    echo "tech_shots: $view at $size: $colours colours, most common colour covers ${share}%"
    [ "$colours" -ge 200 ] || fail "$view at $size: only $colours colours"
    [ "$share" -le 85 ] || fail "$view at $size: one colour covers ${share}%"
  done
done
echo "tech_shots: passed"
