#!/usr/bin/env bash
# Builds the converter's libFuzzer target (clang, ASan + UBSan) and fuzzes it briefly,
# seeded from the repository's real TGA files and from generated textures. Exits non-zero on a crash,
# a sanitizer report or a build failure.
#
#   scripts/fuzz-smoke.sh [SECONDS]     (default 60)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$repo/build/fuzz"
corpus_dir=${TARNWICK_CORPUS_DIR:-$repo/tests/data/corpus}

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBUILD_TESTING=OFF -DTARNWICK_BUILD_GUI=OFF -DTARNWICK_FUZZ=ON -DTARNWICK_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_convert make_textures -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/found" "$work/textures"
if [ ! -d "$corpus_dir" ]; then
    echo "fuzz-smoke: the real TGA files are missing: expected them in $corpus_dir" >&2
    exit 1
fi
find "$corpus_dir" -name '*.tga' -size -64k -exec cp --backup=numbered {} "$work/seeds/" \;
# Past crashers carry the tail layouts (overlapping areas, odd extension sizes) worth mutating.
find "$repo/tests/data/crashers" -name '*.tga' -exec cp --backup=numbered {} "$work/seeds/" \;
"$build/bin/make_textures" "$work/textures"
# Small generated files only: the fuzzer mutates better and runs faster on them.
find "$work/textures" -name '*.tga' -size -64k -exec cp {} "$work/seeds/" \;

echo "fuzz-smoke: $(ls "$work/seeds" | wc -l) seeds, ${seconds}s"
cd "$work"
status=0
"$build/bin/fuzz_convert" "$work/found" "$work/seeds" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 >"$work/fuzz.log" 2>&1 || status=$?
tail -n 30 "$work/fuzz.log"
if [ "$status" -ne 0 ]; then
    echo "fuzz-smoke: FAILED (exit $status); crash inputs are the crash-* files above" >&2
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$repo/build/" 2>/dev/null || true
    exit "$status"
fi
echo "fuzz-smoke: passed"
