#!/usr/bin/env bash
# Plays short scripts in the real game window under Xvfb at the four shapes of shots_sizes and checks that what
# they open was drawn: the recruitment menu, the side menu with the skill tree, and the parameter
# panel after a purchase. Each picture must have many colours, no colour covering most of it,
# no missing art, and differ clearly from the plain map at the same size. The pictures stay in
# OUT_DIR when one is given.
#   tools/campaign_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init campaign_shots "$@"
shots_need "$game" marchlands

# shot NAME SIZE [SCRIPT]: one run of the game, its last frame in $out/NAME_SIZE.png
shot() {
  local args=(--map 0 --color 1 --seed 5 --quit-after-frames 3)
  [ -n "${3:-}" ] && args+=(--script "$3")
  shots_game "$1" "$2" "${args[@]}"
}

for size in $shots_sizes; do
  shot map "$size"
  base="$out/map_${size}.png"
  for view in recruit_menu skill_tree param_panel; do
    shot "$view" "$size" "$scripts/$view.script"
    png="$out/${view}_${size}.png"
    shots_measure "$png"
    # Pixels that differ from the plain map by more than a small fuzz.
    changed_share="$(shots_changed "$png" "$base")"
    echo "campaign_shots: $view at $size: $colours colours, most common colour ${share}%, ${changed_share}% differs from the map"
    shots_expect "$view" "$size" 200 85
    [ "$changed_share" -ge 8 ] || fail "$view at $size: hardly differs from the plain map (${changed_share}%)"
  done
done
echo "campaign_shots: passed"
