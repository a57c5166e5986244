#!/usr/bin/env bash
# Draws the results panel and the perks menu after a won battle in a real window under Xvfb at the
# four shapes of shots_sizes (tests/lords/perks_shot: the perks menu with its two offers, and with the reminder frame
# blinking after OK was pressed too early), and checks the pictures: many colours, no colour
# covering most of it, no missing art, and the perks menu clearly different from the results panel.
# The pictures stay in OUT_DIR when given.
#   tools/perks_shots.sh BUILD_DIR [OUT_DIR]
set -uo pipefail
source "$(dirname "$0")/shots_lib.sh"
shots_init perks_shots "$@"
program="$build/tests/lords/perks_shot"
shots_need "$program" perks_shot

# shot VIEW SIZE: $out/VIEW_SIZE.png
shot() {
  local view="$1" size="$2"
  local png="$out/${view}_${size}.png" log="$out/${view}_${size}.log"
  shots_xvfb "$size" "$log" "$program" --size "$size" --view "$view" --screenshot "$png" \
    || fail "$view at $size: the shot program failed"
  shots_picture "$view" "$size" "$png" "$log"
  shots_measure "$png"
  echo "perks_shots: $view at $size: $colours colours, most common colour ${share}%"
  shots_expect "$view" "$size" 200 85
}

# The four shapes (shots_sizes)
for size in $shots_sizes; do
  shot results "$size"
  shot perks "$size"
  shot alert "$size"
  changed_share="$(shots_changed "$out/perks_${size}.png" "$out/results_${size}.png")"
  echo "perks_shots: the perks menu at $size differs from the results panel in ${changed_share}%"
  [ "$changed_share" -ge 20 ] || fail "the perks menu at $size hardly differs from the results panel (${changed_share}%)"
  changed_share="$(shots_changed "$out/alert_${size}.png" "$out/perks_${size}.png")"
  echo "perks_shots: the reminder frame at $size changes ${changed_share}% of the menu"
  [ "$changed_share" -ge 1 ] || fail "no reminder frame at $size"
done
echo "perks_shots: passed"
