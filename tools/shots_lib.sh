# Shared by the screenshot scripts (tools/*_shots.sh): runs the game or a shot program in a real
# window under Xvfb and checks the pictures. Not a program of its own; a shot script sources it:
#
#   source "$(dirname "$0")/shots_lib.sh"
#   shots_init NAME "$@"     NAME names the script in its messages ("NAME: ..."); "$@" is
#                            BUILD_DIR [OUT_DIR]. Sets root (the checkout), build, game
#                            (BUILD_DIR/src/marchlands), scripts (tests/scenarios/shots) and out
#                            (OUT_DIR, created; without one a temporary folder removed on exit).
#                            Checks that xvfb-run and ImageMagick are installed.
#   fail TEXT                prints "NAME: FAILED: TEXT" on stderr and exits 1.
#   shots_need PROGRAM TARGET   fails unless PROGRAM (built by the CMake target TARGET) is there.
#   shots_xvfb SIZE LOG COMMAND...
#                            runs COMMAND on a fresh Xvfb screen of SIZE (e.g. 1280x720) with silent
#                            sound, all output in LOG, for at most $shots_timeout seconds (180 unless
#                            the script sets it); on failure shows the end of LOG and returns non-zero.
#                            Every frame advances the game 1/60 s (ML_FRAME_SECONDS), so a run plays
#                            the same however fast the machine draws, and only the last two frames
#                            before the screenshot are drawn (ML_SHOT_DRAW_LAST; set it to 0 to draw
#                            every frame, e.g. to watch a run).
#   shots_game SHOT SIZE [GAME_OPTION...]
#                            one run of the game in a SIZE window; its last frame goes to
#                            $out/SHOT_SIZE.png, its output to $out/SHOT_SIZE.log, its save folder is
#                            $out/save_SHOT_SIZE. GAME_OPTIONs are the rest (--script, --seed, ...).
#                            Fails if the game fails, writes no picture or misses art.
#   shots_picture SHOT SIZE PNG LOG
#                            fails if PNG is missing or empty, LOG reports missing art, or a text of
#                            the picture fails shots_texts.
#   shots_measure PNG        sets colours, pixels and share (% of the pixels in the most common colour).
#   shots_expect SHOT SIZE MIN_COLOURS MAX_SHARE
#                            after shots_measure: fails with fewer than MIN_COLOURS colours, or when
#                            the most common colour covers more than MAX_SHARE %.
#   shots_changed A.png B.png
#                            prints the % of pixels of A that differ from B by more than a 6% fuzz.
#   shots_texts SHOT SIZE PNG
#                            every text of the picture (the game writes PNG's stem .texts.json,
#                            .behind.png and .mask.png beside it) through tools/textcheck: at least
#                            4.5:1 against what lies behind it, and inside its label, its frame and
#                            the screen; fails with the faults listed.
#   shots_sizes              the four shapes every script looks at: 1920x1080 (16:9), 2340x1080
#                            (19.5:9, a phone), 1024x768 (4:3, a tablet) and 1080x2340 (a phone held
#                            upright; the game shows a letterboxed landscape picture).
#
# A script then loops over its sizes and views, e.g.
#   shots_game map 1280x720 --map 0 --color 1 --quit-after-frames 3
#   shots_measure "$out/map_1280x720.png"; echo "...: $colours colours"; shots_expect map 1280x720 200 85

shots_name="shots"
shots_timeout=180
shots_sizes="${SHOTS_SIZES:-1920x1080 2340x1080 1024x768 1080x2340}"

fail() { echo "$shots_name: FAILED: $*" >&2; exit 1; }

shots_init() {
  shots_name="$1"
  shift
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build="${1:-}"
  [ -n "$build" ] || fail "usage: tools/$shots_name.sh BUILD_DIR [OUT_DIR]"
  game="$build/src/marchlands"
  textcheck="$build/tools/textcheck/marchlands-textcheck"
  scripts="$root/tests/scenarios/shots"
  command -v xvfb-run >/dev/null || fail "xvfb-run is not installed (Debian package xvfb)"
  command -v convert >/dev/null || fail "ImageMagick's convert is not installed (Debian package imagemagick)"
  if [ -n "${2:-}" ]; then
    out="$2"
    mkdir -p "$out"
  else
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
  fi
}

shots_need() {
  [ -x "$1" ] || fail "no program at $1 (build the '$2' target first)"
}

shots_xvfb() {
  local size="$1" log="$2"
  shift 2
  SDL_AUDIODRIVER=dummy ML_FRAME_SECONDS="${ML_FRAME_SECONDS:-0.0166667}" ML_SHOT_DRAW_LAST="${ML_SHOT_DRAW_LAST:-2}" \
    timeout "$shots_timeout" xvfb-run -a -s "-screen 0 ${size}x24" "$@" >"$log" 2>&1 \
    || { tail -n 20 "$log" >&2; return 1; }
}

shots_picture() {
  local name="$1" size="$2" png="$3" log="$4"
  [ -s "$png" ] || fail "$name at $size: no screenshot"
  ! grep -q "art: missing\|art: cannot" "$log" || { grep "art:" "$log" | sort -u >&2; fail "$name at $size: art is missing"; }
  shots_texts "$name" "$size" "$png"
}

shots_game() {
  local name="$1" size="$2"
  shift 2
  local png="$out/${name}_${size}.png" log="$out/${name}_${size}.log"
  shots_xvfb "$size" "$log" "$game" --windowed "$size" --screenshot "$png" --data-dir "$out/save_${name}_${size}" "$@" \
    || fail "$name at $size: the game failed"
  shots_picture "$name" "$size" "$png" "$log"
}

# The picture within PNG: a window taller than wide shows it letterboxed, and the black bars are
# left out of every measure.
shots_crop() {
  local w h ph
  read -r w h < <(convert "$1" -format '%w %h' info:)
  if [ "$h" -gt "$w" ]; then
    ph=$(( (w * 9 + 8) / 16 ))
    echo "-crop ${w}x${ph}+0+$(( (h - ph) / 2 )) +repage"
  fi
}

shots_measure() {
  local png="$1" top crop
  crop="$(shots_crop "$png")"
  # shellcheck disable=SC2086  # the crop is several words
  colours="$(convert "$png" $crop -format '%k' info:)"
  # %w*%h, not %[fx:w*h]: fx prints large counts as 1.1232e+06.
  pixels=$(( $(convert "$png" $crop -format '%w*%h' info:) ))
  top="$(convert "$png" $crop -format '%c' histogram:info:- | sed -E 's/^ *([0-9]+):.*/\1/' | sort -rn | head -n1)"
  share=$(( top * 100 / pixels ))
}

shots_expect() {
  local name="$1" size="$2" min_colours="$3" max_share="$4"
  [ "$colours" -ge "$min_colours" ] || fail "$name at $size: only $colours colours"
  [ "$share" -le "$max_share" ] || fail "$name at $size: one colour covers ${share}%"
}

shots_changed() {
  local changed total crop
  crop="$(shots_crop "$1")"
  # compare prints the count of differing pixels, in exponent form once it is large.
  # shellcheck disable=SC2086
  local a="$1" b="$2" tmp=""
  if [ -n "$crop" ]; then
    tmp="$(mktemp -d)"
    convert "$1" $crop "$tmp/a.png"
    convert "$2" $crop "$tmp/b.png"
    a="$tmp/a.png" b="$tmp/b.png"
  fi
  changed="$(compare -metric AE -fuzz 6% "$a" "$b" null: 2>&1 | awk '{ printf "%d", $1 }')"
  total=$(( $(convert "$a" -format '%w*%h' info:) ))
  [ -z "$tmp" ] || rm -rf "$tmp"
  echo $(( changed * 100 / total ))
}

shots_texts() {
  local name="$1" size="$2" png="$3" report
  local texts="${png%.png}.texts.json"
  [ -x "$textcheck" ] || fail "no program at $textcheck (build the 'marchlands-textcheck' target first)"
  [ -s "$texts" ] || fail "$name at $size: no text report beside the screenshot"
  if ! report="$("$textcheck" "$texts")"; then
    echo "$report" >&2
    # SHOTS_KEEP_GOING=1: report every picture's faults, fail at none (while mending them).
    [ -n "${SHOTS_KEEP_GOING:-}" ] || fail "$name at $size: texts fail the contrast or frame check"
  fi
  echo "$report" | tail -n 1
}
