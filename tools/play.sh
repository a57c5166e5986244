#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it. Extra arguments go to the
# game (for example: tools/play.sh --map 2 --color 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" play
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DML_WITH_TESTS=OFF -DML_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target marchlands
exec "$build/src/marchlands" "$@"
