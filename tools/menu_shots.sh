#!/usr/bin/env bash
# The front end and the campaign's overlays in the real window under Xvfb at the four shapes of shots_sizes: the main
# menu, the map choice, the loading bar and both tutorial pages through the game's own presses,
# and both end screens and the exchange menu through the overlay_shot program. Each picture must
# have many colours, no colour covering most of it and no missing art. The pictures stay in
# OUT_DIR when one is given.
#   tools/menu_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init menu_shots "$@"
overlay="$build/tests/frontend/overlay_shot"
shots_need "$game" marchlands
shots_need "$overlay" overlay_shot

check() {
  local name="$1" size="$2"
  shots_measure "$out/${name}_${size}.png"
  echo "menu_shots: $name at $size: $colours colours, most common colour ${share}%"
  shots_expect "$name" "$size" 200 60
}

# game_shot NAME SIZE [SCRIPT]: the program from its menu, its last frame after the script.
game_shot() {
  local args=(--seed 5 --quit-after-frames 1)
  [ -n "${3:-}" ] && args+=(--script "$3")
  shots_game "$1" "$2" "${args[@]}"
  check "$1" "$2"
}

overlay_shot() {
  local name="$1" size="$2" png="$out/${1}_${2}.png" log="$out/${1}_${2}.log"
  shots_xvfb "$size" "$log" "$overlay" "$name" --size "$size" --screenshot "$png" || fail "$name at $size: failed"
  shots_picture "$name" "$size" "$png" "$log"
  check "$name" "$size"
}

for size in $shots_sizes; do
  game_shot menu "$size"
  for view in menu_map_choice menu_loading menu_credits tutorial_page0 tutorial_page1; do
    game_shot "$view" "$size" "$scripts/$view.script"
  done
  for view in win defeat exchange; do overlay_shot "$view" "$size"; done
done
echo "menu_shots: every view drawn"
