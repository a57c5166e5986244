#!/usr/bin/env bash
# Plays the golden games again and rewrites their scripts and dumps in tests/golden/ (see
# tests/golden/README.md). Run it after a deliberate change of the rules or the data, then read
# `git diff tests/golden` and commit the new files with the change.
#   tools/update_goldens.sh [build folder] [game ...]   (default build/test; default every game)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build/test}"
[ $# -gt 0 ] && shift
cd "$root"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"${JOBS:-6}" --target golden_update golden_tests
"$build/tests/golden/golden_update" "$root/tests/golden" "$@"
echo "Now check: git diff --stat tests/golden"
