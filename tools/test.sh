#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. unit, scenario and peer tests (ctest) on an optimised build;
#   2. the same tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#      then the campaign simulator with its invariant checks on every map, on both builds, and a
#      small balance sample per map;
#   3. the game in a real window under Xvfb (screenshot check), and its peak memory in a sweep of
#      zooms and drags against a bare window (tools/memcheck.sh); every screen in screenshots at
#      1920x1080, 2340x1080, 1024x768 and upright 1080x2340, each with every text measured by
#      tools/textcheck (at least 4.5:1 against what lies behind it, inside its frame);
#   4. the save codec (its MS-NRBF reader and its JSON layer) under libFuzzer for a bounded time;
#   5. the browser build played in headless Chromium with touch (tools/web.sh --test);
#   6. one short pass of every benchmark, so they are known to run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tools/deps.sh test || echo "tools/deps.sh could not install everything; checking what is missing"
# Prerequisites, checked before anything is built: a missing package is named here, not met
# later as a linker error.
tools/deps.sh test --check || exit 1
fuzz/run.sh --check || exit 1
jobs="$(nproc)"
passed=0
failed=0
skipped=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run_started=$SECONDS
timings=""  # one "seconds<TAB>name" line per step, printed at the end
took() {  # name, seconds since: adds a line to the timing table and says it
  local s=$((SECONDS - $2))
  timings+="$(printf '%5d s  %s' "$s" "$1")"$'\n'
  echo "-- $1: $s s"
}

count_ctest() {  # adds the counts of ctest's closing line to the totals
  local line total fails skips
  line="$(grep -E '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1 || true)"
  if [ -n "$line" ]; then
    fails="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")"
    total="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")"
    # ctest counts a skipped test (GTEST_SKIP, or exit 77 with SKIP_RETURN_CODE) among the
    # passed ones and lists it under "The following tests did not run".
    skips="$(grep -c -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)"
    passed=$((passed + total - fails - skips))
    failed=$((failed + fails))
    skipped=$((skipped + skips))
  fi
}

run_suite() {  # name, build dir, extra cmake args...
  local name="$1" dir="$2" t
  shift 2
  echo "== $name: configure and build"
  t=$SECONDS
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  took "$name: build" "$t"
  echo "== $name: tests"
  t=$SECONDS
  set +e
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  took "$name: tests" "$t"
  count_ctest
  [ "$rc" -eq 0 ] || failed=$((failed > 0 ? failed : 1))
}

step() {  # name, command...: one more pass or failure
  local name="$1" t=$SECONDS
  shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $name"; failed=$((failed + 1)); fi
  took "$name" "$t"
}

# Line tables only (-g1): the same code and checks, with file:line and inlined frames in every
# report, for about two thirds of the build time of full debug info.
run_suite "optimised" build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
run_suite "sanitizers" build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DML_SANITIZE=ON -DML_WITH_BENCH=OFF -DML_WITH_SHOT_PROGRAMS=OFF
soak() {  # build dir, games per map with player 1 played by the computer, games with it passive,
  # games with every computer player Hard: the simulator with its invariant checks and a replay of
  # every game, a few hundred rounds a game
  local m
  for m in 0 1 2; do
    "$1/marchlands-sim" --map "$m" --seed 1 --turns 300 --games "$2" --human ai --check \
      --csv "$1/soak_map${m}_ai.csv" >/dev/null || return 1
    "$1/marchlands-sim" --map "$m" --seed 1 --turns 300 --games "$3" --human passive --check \
      --csv "$1/soak_map${m}_passive.csv" >/dev/null || return 1
    "$1/marchlands-sim" --map "$m" --seed 1 --turns 300 --games "$4" --human ai --difficulty hard --color 0 --check \
      --csv "$1/soak_map${m}_hard.csv" >/dev/null || return 1
  done
}
# The sanitizer build runs the same games some twenty times slower: 16, 4 and 5 games per map there
# (measured: 10 computer-played games of map 1 with their replays take 30 s on two cores).
step "simulator soak (optimised): 400 games per map" soak build/test 400 40 40
step "simulator soak (sanitizers): 20 games per map" soak build/asan 16 4 5
balance_sample() {  # a small sample per map: every home wins at least one game in 40, none half of them
  # (over 200 games each home of the committed maps wins 14% to 29%; in these 40, 7.5% to 32.5%)
  local m
  for m in 0 1 2; do
    "$1/marchlands-sim" --map "$m" --seed 1 --turns 300 --games 40 --human ai --expect-home-share 2:50 \
      --csv "$1/balance_map$m.csv" --report "$1/balance_map$m.md" >/dev/null || return 1
  done
}
step "balance sample: 40 all-computer games per map, every home between 2% and 50% of the wins" balance_sample build/test
step "real window under Xvfb" tools/xvfb_check.sh build/test
step "memory in a real window under Xvfb" tools/memcheck.sh build/test
step "skill tree and parameter menus under Xvfb, every text checked" tools/tech_shots.sh build/test
step "recruitment menu, side menu and parameter panel in the game under Xvfb, every text checked" tools/campaign_shots.sh build/test
step "pre-battle menu and a fought battle in the game under Xvfb, every text checked" tools/battle_shots.sh build/test
step "results panel and perks menu under Xvfb, every text checked" tools/perks_shots.sh build/test
step "main menu, map choice, loading bar, tutorial, end screens and exchange under Xvfb, every text checked" tools/menu_shots.sh build/test
step "a whole campaign in the window from the main menu to its end, every stage checked" tools/playthrough_shots.sh build/test
fuzz_log="$root/build/fuzz.log"
fuzz() {  # libFuzzer is chatty: keep its output in a file, show the end of it
  local rc=0
  fuzz/run.sh "${ML_FUZZ_SECONDS:-60}" >"$fuzz_log" 2>&1 || rc=$?
  grep -v -E '^#[0-9]+' "$fuzz_log" | tail -n 25
  return "$rc"
}
step "fuzzing the save codec: reader and JSON layer (full output in build/fuzz.log)" fuzz
# The WebAssembly build (its libraries from Debian's sources, cached outside the tree after the
# first run) played in headless Chromium with touch.
step "the browser build played in headless Chromium with touch (tools/web.sh --test)" tools/web.sh --test

echo "== benchmarks (one short pass each)"
for b in build/test/bench/bench_*; do
  [ -x "$b" ] || continue
  # A benchmark that never finishes fails its step instead of holding up the whole run.
  if [ "$(basename "$b")" = bench_battle_render ] && command -v xvfb-run >/dev/null; then
    # Rendered frames need a window: a 1280x720 screen of Xvfb (without it the benchmark skips).
    step "$(basename "$b") (under Xvfb)" timeout 600 xvfb-run -a -s "-screen 0 1280x720x24" "$b" --benchmark_min_time=0.05
    continue
  fi
  step "$(basename "$b")" timeout 600 "$b" --benchmark_min_time=0.05
done

echo "== time taken per step ($(nproc) cores)"
printf '%s' "$timings"
took "whole run" "$run_started"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
