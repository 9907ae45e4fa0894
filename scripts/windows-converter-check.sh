#!/usr/bin/env bash
# The converter built for Windows, run under wine: its own test programs, then every file of
# tests/data/corpus and tests/data/crashers through nconvert.exe and the Linux nconvert with
# outputs, exit codes and stderr lines compared, names outside ASCII, a path over 260
# characters, a hard kill mid-write, and the time per file against a no-op .exe.
#   scripts/windows-converter-check.sh [LINUX_NCONVERT]   (default: build/test/bin/nconvert)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_nconvert=$(realpath "${1:-build/test/bin/nconvert}")
. scripts/wine-prefix.sh
started=$SECONDS

# The converter alone, in a tree of its own: where Qt for Windows is built, the preset's own
# tree holds the whole program, which scripts/windows-check.sh tests.
build=build/windows-converter
cmake --preset windows -B "$build" -DTARNWICK_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2
exe=$root/$build/bin/nconvert.exe
built=$SECONDS

make_wine_prefix
echo "built in $((built - started)) s, wine prefix made in $((SECONDS - built)) s"

ctest --test-dir "$build" --output-on-failure

# Same arguments to both; the names as given appear in the stderr lines, so they must match.
failures=0
compared=0
same_output=0
same_code=0
same_err=0
written=0
compare() { # input output_dir_linux output_dir_windows name
    local input=$1 lin=$2 win=$3 name=$4 lin_code=0 win_code=0
    "$linux_nconvert" -c 1 -o "$lin/$name" "$input" >"$lin/$name.out" 2>"$lin/$name.err" ||
        lin_code=$?
    "$wine" "$exe" -c 1 -o "$win/$name" "$input" >"$win/$name.out" 2>"$win/$name.err" ||
        win_code=$?
    compared=$((compared + 1))
    local ok=1
    if [ "$lin_code" = "$win_code" ]; then
        same_code=$((same_code + 1))
    else
        echo "exit code differs ($lin_code on Linux, $win_code on Windows): $input"
        ok=0
    fi
    if cmp -s "$lin/$name.err" "$win/$name.err" && cmp -s "$lin/$name.out" "$win/$name.out"; then
        same_err=$((same_err + 1))
    else
        echo "messages differ: $input"
        diff "$lin/$name.err" "$win/$name.err" || true
        ok=0
    fi
    if [ -e "$lin/$name" ] || [ -e "$win/$name" ]; then
        if cmp -s "$lin/$name" "$win/$name"; then
            same_output=$((same_output + 1))
            written=$((written + 1))
        else
            echo "output differs: $input"
            ok=0
        fi
    else
        same_output=$((same_output + 1)) # neither wrote one
    fi
    [ "$ok" = 1 ] || failures=$((failures + 1))
}

mkdir -p "$work/lin" "$work/win"
n=0
while IFS= read -r -d '' input; do
    n=$((n + 1))
    compare "$input" "$work/lin" "$work/win" "out$n.tga"
done < <(find "$root/tests/data/corpus" "$root/tests/data/crashers" -type f -print0 | sort -z)
echo "corpus and crashers: $compared files, outputs identical $same_output ($written written," \
     "the rest refused by both), exit codes identical $same_code, stderr and stdout identical $same_err"

# Names a narrow main() would mangle, and a path longer than the old 260-character limit.
sample=$root/tests/data/corpus/pillow/rgb32rle.tga
names=$work/names
mkdir -p "$names/lin" "$names/win"
for name in "café.tga" "日本.tga" "😀 emoji.tga"; do
    cp "$sample" "$names/$name"
    compare "$names/$name" "$names/lin" "$names/win" "$name"
    [ -f "$names/win/$name" ] || { echo "no output for $name"; failures=$((failures + 1)); }
done
deep=$work/deep
while [ ${#deep} -lt 300 ]; do deep=$deep/a-folder-name-of-forty-characters-long-x; done
mkdir -p "$deep/lin" "$deep/win"
cp "$sample" "$deep/in.tga"
compare "$deep/in.tga" "$deep/lin" "$deep/win" "out.tga"
[ -f "$deep/win/out.tga" ] || { echo "no output under a ${#deep}-character path"; failures=$((failures + 1)); }
echo "names and long path: done (path of ${#deep} characters)"

# A hard kill mid-write: nothing may be left beside the output.
kill_dir=$work/kill
mkdir -p "$kill_dir"
/usr/bin/python3 - "$kill_dir/big.tga" <<'PY'
import os, sys
w, h = 4096, 2048
header = bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 255, w >> 8, h & 255, h >> 8, 32, 8])
with open(sys.argv[1], "wb") as f:
    f.write(header + os.urandom(w * h * 4))
PY
"$wine" "$exe" -o "$kill_dir/out.tga" "$kill_dir/big.tga" 2>/dev/null &
pid=$!
for _ in $(seq 1 2000); do
    compgen -G "$kill_dir/.nconvert-*" >/dev/null && break
    sleep 0.005
done
seen_writing=no
compgen -G "$kill_dir/.nconvert-*" >/dev/null && seen_writing=yes
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
# The server closes a dead process's handles a moment later.
for _ in $(seq 1 200); do
    [ "$(ls -A "$kill_dir")" = "big.tga" ] && break
    sleep 0.01
done
left=$(ls -A "$kill_dir" | tr '\n' ' ')
if [ "$seen_writing" != yes ] || [ "$left" != "big.tga " ]; then
    echo "hard kill mid-write: seen writing: $seen_writing; left: $left"
    failures=$((failures + 1))
else
    echo "hard kill mid-write: nothing left beside the output"
fi
rm -f "$kill_dir/big.tga"

# Time per small file against a program that does nothing, taking turns (noisy: one ratio).
noop=$work/noop.exe
x86_64-w64-mingw32-g++-posix -O2 -static -o "$noop" "$root/bench/converter/noop.cpp"
small=()
while IFS= read -r -d '' f; do small+=("$f"); done < <(
    find "$root/tests/data/corpus" -name '*.tga' -size -64k -print0 | sort -z | head -z -n 20)
ns_exe=0
ns_noop=0
for _ in 1 2 3; do
    for f in "${small[@]}"; do
        t0=$(date +%s%N)
        "$wine" "$exe" -c 1 -o "$work/timed.tga" "$f" >/dev/null 2>&1 || true
        t1=$(date +%s%N)
        "$wine" "$noop" -c 1 -o "$work/timed.tga" "$f" >/dev/null 2>&1 || true
        t2=$(date +%s%N)
        rm -f "$work/timed.tga"
        ns_exe=$((ns_exe + t1 - t0))
        ns_noop=$((ns_noop + t2 - t1))
    done
done
runs=$((3 * ${#small[@]}))
awk -v e="$ns_exe" -v o="$ns_noop" -v n="$runs" 'BEGIN {
    printf "under wine, %d small files: nconvert.exe %.1f ms/file, no-op .exe %.1f ms/file, %.2fx\n",
           n, e / n / 1e6, o / n / 1e6, e / o }'

echo "windows converter check: $((SECONDS - started)) s, $failures failure(s)"
[ "$failures" = 0 ]
