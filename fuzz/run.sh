#!/bin/sh
# Fuzzes the save codec with libFuzzer, ASan and UBSan for SECONDS in all (default 60): the
# MS-NRBF reader gets half the time, the JSON layer the other half.
# Usage: fuzz/run.sh [SECONDS]   (needs clang++; writes into build-fuzz/ at the repository root)
#        fuzz/run.sh --check     (only checks that clang++ can build a fuzzer here)
# Exits non-zero when a fuzzer finds a crash; the crashing input is left in build-fuzz/.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-fuzz"
CXX=${CXX:-clang++}
FLAGS="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"

# clang's runtimes come in their own Debian package, which a --no-install-recommends install of
# clang leaves out; say so rather than fail at the link.
check() {
  if ! command -v "$CXX" >/dev/null 2>&1; then
    echo "fuzz/run.sh: $CXX not found: install the Debian package clang (tools/deps.sh test does)" >&2
    exit 1
  fi
  dir=$("$CXX" -print-runtime-dir 2>/dev/null || true)
  arch=$("$CXX" -dumpmachine | cut -d- -f1)
  for rt in fuzzer asan ubsan_standalone; do
    if [ ! -f "$dir/libclang_rt.$rt-$arch.a" ]; then
      echo "fuzz/run.sh: $CXX has no $rt runtime (libclang_rt.$rt-$arch.a in ${dir:-its runtime folder}):" \
        "install the Debian package libclang-rt-14-dev (tools/deps.sh test does)" >&2
      exit 1
    fi
  done
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/p.cpp"
  # shellcheck disable=SC2086
  if ! "$CXX" $FLAGS "$probe/p.cpp" -o "$probe/p" >"$probe/log" 2>&1; then
    echo "fuzz/run.sh: $CXX cannot link a fuzzer with ASan and UBSan:" >&2
    tail -n 5 "$probe/log" >&2
    echo "  (clang's runtimes are in the Debian package libclang-rt-14-dev)" >&2
    rm -rf "$probe"
    exit 1
  fi
  rm -rf "$probe"
}
check
[ "${1:-}" = --check ] && exit 0

TOTAL=${1:-60}
READER_SECONDS=$(( (TOTAL + 1) / 2 ))
JSON_SECONDS=$(( TOTAL - READER_SECONDS ))
[ "$JSON_SECONDS" -ge 1 ] || JSON_SECONDS=1
mkdir -p "$OUT/corpus" "$OUT/seeds" "$OUT/json-corpus" "$OUT/json-seeds"
CODEC="$ROOT/src/save/nrbf/reader.cpp $ROOT/src/save/nrbf/writer.cpp $ROOT/src/save/nrbf/value.cpp $ROOT/src/save/nrbf/typename.cpp"
JSON="$ROOT/src/save/nrbf/json.cpp"

# The three programs build side by side.
# shellcheck disable=SC2086
"$CXX" $FLAGS -I"$ROOT/src" $CODEC "$ROOT/fuzz/nrbf_reader_fuzz.cpp" -lfmt -o "$OUT/nrbf_reader_fuzz" &
reader_build=$!
# shellcheck disable=SC2086
"$CXX" $FLAGS -I"$ROOT/src" $CODEC $JSON "$ROOT/fuzz/nrbf_json_fuzz.cpp" -lfmt -o "$OUT/nrbf_json_fuzz" &
json_build=$!
# shellcheck disable=SC2086
"$CXX" -std=c++20 -O1 -I"$ROOT/src" $CODEC $JSON "$ROOT/fuzz/make_seeds.cpp" -lfmt -o "$OUT/make_seeds"
wait "$reader_build"
wait "$json_build"

# Seeds: the real .NET messages beside the repository, when present, and messages we write
# (as bytes for the reader, as JSON for the JSON layer).
"$OUT/make_seeds" "$OUT/seeds" "$OUT/json-seeds"
if [ -d "$ROOT/../shared/nrbf" ]; then
  cp "$ROOT"/../shared/nrbf/*.bin "$OUT/seeds/" 2>/dev/null || true
fi

cd "$OUT"
rc=0
echo "== the MS-NRBF reader, $READER_SECONDS s"
./nrbf_reader_fuzz -max_total_time="$READER_SECONDS" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$OUT/reader-" corpus seeds || rc=$?
echo "== the JSON layer, $JSON_SECONDS s"
./nrbf_json_fuzz -max_total_time="$JSON_SECONDS" -max_len=16384 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$OUT/json-" json-corpus json-seeds || rc=$?
exit "$rc"
