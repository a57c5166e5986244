#!/usr/bin/env bash
# Draws the rig gallery in a real window under Xvfb:  tools/artgen/gallery.sh BUILD_DIR OUT.png [W H FIGURE_PX]
set -euo pipefail
build="$1"; out="$2"; shift 2
w="${1:-1280}"; h="${2:-720}"
SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$build/tools/artgen/rig_gallery" "$out" "$@"
