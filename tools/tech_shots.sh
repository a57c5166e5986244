#!/usr/bin/env bash
# Draws the skill tree and its menus in a real window under Xvfb at the four shapes of shots_sizes (the program
# tests/tech/tech_shot) and checks each frame was drawn: many colours, no colour covering most
# of it. The pictures stay in OUT_DIR when one is given.
#   tools/tech_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init tech_shots "$@"
shot_prog="$build/tests/tech/tech_shot"
shots_need "$shot_prog" tech_shot
shots_timeout=120

for size in $shots_sizes; do
  for view in tree detail formation; do
    shot="$out/${view}_${size}.png"
    log="$out/${view}_${size}.log"
    shots_xvfb "$size" "$log" "$shot_prog" --size "$size" --view "$view" --screenshot "$shot" \
      || fail "$view at $size: the program failed"
    shots_picture "$view" "$size" "$shot" "$log"
    shots_measure "$shot"
    echo "tech_shots: $view at $size: $colours colours, most common colour covers ${share}%"
    shots_expect "$view" "$size" 200 85
  done
done
echo "tech_shots: passed"
