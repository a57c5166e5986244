#!/usr/bin/env bash
# Plays the pre-battle menu and a fought battle in the real game window under Xvfb at the four
# shapes of shots_sizes, and checks the pictures: many colours, no colour covering most of it, no missing
# art, and the battle clearly different from the menu. The pictures stay in OUT_DIR when given.
#   tools/battle_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init battle_shots "$@"
shots_need "$game" marchlands
shots_timeout=240

# shot NAME SIZE SCRIPT: one run of the game, its last frame in $out/NAME_SIZE.png
shot() {
  local name="$1" size="$2" script="$3"
  shots_game "$name" "$size" --map 0 --color 1 --seed 5 --passive-computers --quit-after-frames 3 --script "$script"
  shots_measure "$out/${name}_${size}.png"
  echo "battle_shots: $name at $size: $colours colours, most common colour ${share}%"
  shots_expect "$name" "$size" 200 85
}

# The four shapes (shots_sizes)
for size in $shots_sizes; do
  shot battle_menu "$size" "$scripts/battle_menu.script"
  shot battle_field "$size" "$scripts/battle_field.script"
  shot battle_tutorial "$size" "$scripts/battle_tutorial.script"
  changed_share="$(shots_changed "$out/battle_field_${size}.png" "$out/battle_menu_${size}.png")"
  echo "battle_shots: the field at $size differs from the menu in ${changed_share}%"
  [ "$changed_share" -ge 30 ] || fail "the field at $size hardly differs from the menu (${changed_share}%)"
done
# Both armies with a lord, the human lord's box (health, level and experience) along the bottom
# and both lord panels opened, drawn by the battle_shot program.
battle_shot="$build/tests/battle/battle_shot"
shots_need "$battle_shot" battle_shot
for size in $shots_sizes; do
  png="$out/battle_lord_${size}.png" log="$out/battle_lord_${size}.log"
  shots_xvfb "$size" "$log" "$battle_shot" --size "$size" --frames 420 --lord 1 --screenshot "$png" \
    || fail "battle_lord at $size: the shot program failed"
  shots_picture battle_lord "$size" "$png" "$log"
  shots_measure "$png"
  echo "battle_shots: battle_lord at $size: $colours colours, most common colour ${share}%"
  shots_expect battle_lord "$size" 200 85
done
# Formations with their markers on both sides: a phalanx against the enemy's phalanx, and a flank
# strike against the enemy's square (battle_shot --formation 1 and 2).
for size in $shots_sizes; do
  for kind in 1 2; do
    name="battle_formation${kind}"
    png="$out/${name}_${size}.png" log="$out/${name}_${size}.log"
    shots_xvfb "$size" "$log" "$battle_shot" --size "$size" --frames 330 --formation "$kind" --screenshot "$png" \
      || fail "$name at $size: the shot program failed"
    shots_picture "$name" "$size" "$png" "$log"
    grep -q "Formation!!!" "$log" || fail "$name at $size: no formation formed"
    shots_measure "$png"
    echo "battle_shots: $name at $size: $colours colours, most common colour ${share}%"
    shots_expect "$name" "$size" 200 85
  done
done
echo "battle_shots: passed"
