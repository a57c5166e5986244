#!/bin/sh
# Fuzzes the MS-NRBF reader for SECONDS (default 60) with libFuzzer, ASan and UBSan.
# Usage: fuzz/run.sh [SECONDS]   (needs clang++; writes into build-fuzz/ at the repository root)
# Exits non-zero when the fuzzer finds a crash; the crashing input is left in build-fuzz/.
set -eu
SECONDS_TO_RUN=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-fuzz"
CXX=${CXX:-clang++}
mkdir -p "$OUT/corpus" "$OUT/seeds"
CODEC="$ROOT/src/save/nrbf/reader.cpp $ROOT/src/save/nrbf/writer.cpp $ROOT/src/save/nrbf/value.cpp $ROOT/src/save/nrbf/typename.cpp"

"$CXX" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$ROOT/src" $CODEC "$ROOT/fuzz/nrbf_reader_fuzz.cpp" -lfmt -o "$OUT/nrbf_reader_fuzz"
"$CXX" -std=c++20 -O1 -I"$ROOT/src" $CODEC "$ROOT/fuzz/make_seeds.cpp" -lfmt -o "$OUT/make_seeds"

# Seeds: the real .NET messages beside the repository, when present, and messages we write.
"$OUT/make_seeds" "$OUT/seeds"
if [ -d "$ROOT/../shared/nrbf" ]; then
  cp "$ROOT"/../shared/nrbf/*.bin "$OUT/seeds/" 2>/dev/null || true
fi

cd "$OUT"
exec ./nrbf_reader_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 corpus seeds
