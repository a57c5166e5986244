#!/usr/bin/env bash
# A whole campaign played in the real game window under Xvfb, from the main menu to its end, with
# a screenshot (and its text check) at every stage, at the four shapes of shots_sizes:
#   start:  the menu, the map choice, the tutorial, a purchase, the army's moves, a march into an
#           empty enemy province, the end of the turn (the autosave), and the window closes;
#   finish: the menu again, Continue, an encounter resolved automatically and its results, the
#           next turn, an encounter fought on the field (pre-battle menu, battle tutorial, the
#           battle, its results) and the end screen of the won campaign.
# The campaign is map 0 cut down to four lords' provinces (tests/scenarios/playthrough/map.py), so
# its end comes within three turns; the computer players only pass their turns. Every picture
# must pass shots_picture (no missing art, every text at 4.5:1 and inside its frame).
#   tools/playthrough_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init playthrough_shots "$@"
shots_need "$game" marchlands
shots_timeout=240
plays="$root/tests/scenarios/playthrough"

# The game data with the cut-down map 0 in place of the real one.
assets="$out/assets"
mkdir -p "$assets/maps"
for e in "$root"/data/*; do
  [ "$(basename "$e")" = maps ] || ln -sfn "$e" "$assets/$(basename "$e")"
done
cp "$root"/data/maps/map1.json "$root"/data/maps/map2.json "$assets/maps/"
python3 "$plays/map.py" "$root/data/maps/map0.json" "$assets/maps/map0.json" || fail "the cut-down map could not be written"

# play SIZE PART: one run of the window through PART.script; its shots are $out/PART_SIZE_<shot>.png
play() {
  local size="$1" part="$2"
  local png="$out/${part}_${size}.png" log="$out/${part}_${size}.log"
  shots_xvfb "$size" "$log" "$game" --windowed "$size" --seed 7 --assets "$assets" --data-dir "$out/save_$size" \
    --passive-computers --idle-warning off --script "$plays/$part.script" --screenshot "$png" --quit-after-frames 3 \
    || fail "$part at $size: the game failed"
  for shot in "$out/${part}_${size}"_*.png; do
    case "$shot" in *.behind.png|*.mask.png|*.shown.png) continue ;; esac
    local view="${shot#"$out/"}"
    shots_picture "${view%.png}" "$size" "$shot" "$log"
  done
}

for size in $shots_sizes; do
  rm -rf "$out/save_$size"
  play "$size" start
  [ -s "$out/save_$size/saveData.data" ] || fail "start at $size: the end of the turn saved nothing"
  play "$size" finish
  echo "playthrough_shots: $size played from the menu to the campaign's end"
done
echo "playthrough_shots: passed"
