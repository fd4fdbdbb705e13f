#!/usr/bin/env bash
# zauam6 under wine (the 32-bit Windows DLL, preset bench-wine) against a native build on the
# same files: the two zau_bench runs alternate for a number of rounds, and for each file the
# best (lowest) of the rounds' medians on each side and their ratio are printed.
#
#   scripts/bench_wine.sh [--native DIR] [--wine DIR] [--rounds N] [--reps N] [FILE...]
#
# --native: a native build folder (default build/bench); --wine: the Windows build folder
# (default build/bench-wine); rounds default 3, reps (timed decodes per run) default 9. FILE
# is a path (default: every MPEG audio file of $ZAU_BENCH or the shared bench folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$root/build/bench"
wine_build="$root/build/bench-wine"
rounds=3
reps=9
files=()
while [ $# -gt 0 ]; do
    case "$1" in
        --native) native="$(realpath "$2")"; shift 2 ;;
        --wine) wine_build="$(realpath "$2")"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        --reps) reps="$2"; shift 2 ;;
        -*) echo "usage: $0 [--native DIR] [--wine DIR] [--rounds N] [--reps N] [FILE...]" >&2; exit 2 ;;
        *) files+=("$(realpath "$1")"); shift ;;
    esac
done
if [ ${#files[@]} -eq 0 ]; then
    dir="${ZAU_BENCH:-$root/../shared/bench}"
    mapfile -t files < <(find "$(realpath "$dir")" -maxdepth 1 -type f -name '*.mp[123]' | sort)
fi
native_bench="$native/bench/zau_bench"
wine_bench="$wine_build/bench/zau_bench.exe"
for program in "$native_bench" "$wine_bench"; do
    [ -x "$program" ] || [ -f "$program" ] || { echo "missing $program: build its zau_bench first" >&2; exit 1; }
done

# The Windows build's own wine prefix, as its tests use; one server for all the runs, so that
# no run waits for wine to start.
export WINEDEBUG=-all
export WINEPREFIX="$wine_build/wine"
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k || true' EXIT
mapfile -t wine_files < <(winepath -w "${files[@]}")

results="$(mktemp)"
trap 'wineserver -k || true; rm -f "$results"' EXIT
# Prints "side file ns" for each table line of one zau_bench run.
table() {
    awk -v side="$1" 'found && NF >= 3 && $3 != "-" { print side, $1, $3 } $1 == "file" { found = 1 }'
}
grep '^configuration' < <("$native_bench" --reps 1 --only zauam6 "${files[0]}") | sed 's/^/native /'
grep '^configuration' < <(wine "$wine_bench" --reps 1 --only zauam6 "${wine_files[0]}" | tr -d '\r') | sed 's/^/wine   /'
for ((round = 0; round < rounds; ++round)); do
    "$native_bench" --reps "$reps" --only zauam6 "${files[@]}" | table native >> "$results"
    wine "$wine_bench" --reps "$reps" --only zauam6 "${wine_files[@]}" | tr -d '\r' | table wine >> "$results"
done
echo "zauam6, best of $rounds rounds of the median of $reps runs, ns per output sample; load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk '
    { key = $2; if (!(key in order)) { order[key] = ++count; names[count] = key }
      if (!(($1, key) in best) || $3 < best[$1, key]) best[$1, key] = $3 }
    END {
        printf "%-28s %9s %9s %11s\n", "file", "native", "wine", "wine/native"
        for (i = 1; i <= count; ++i) {
            n = best["native", names[i]]; w = best["wine", names[i]]
            printf "%-28s %9.3f %9.3f %11.3f\n", names[i], n, w, w / n
        }
    }' "$results"
