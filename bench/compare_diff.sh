#!/usr/bin/env bash
# What a comparison costs beside one import: two generated exports of ENTRIES entries
# each (the same folders, other sizes, so every folder changed), imported alone and
# compared as --diff compares them, in one interleaved run; medians of seconds and peak
# memory, and each beside the import's.
# Usage: bash bench/compare_diff.sh [WORK_FOLDER] [ROUNDS] [ENTRIES]   (defaults /tmp/zk-bench-diff, 5, 3000000)
set -euo pipefail
cd "$(dirname "$0")/.."

work=${1:-/tmp/zk-bench-diff}
rounds=${2:-5}
entries=${3:-3000000}

scripts/install_packages.sh $(cat scripts/packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --parallel 2 --target exchange_bench >/dev/null
bench=build-release/bench/exchange_bench
mkdir -p "$work"
[ -e "$work/old-$entries.json" ] || "$bench" generate "$entries" "$work/old-$entries.json" 42
[ -e "$work/new-$entries.json" ] || "$bench" generate "$entries" "$work/new-$entries.json" 43

results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "$entries entries a side, $rounds rounds, load: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
    line=$("$bench" import "$work/new-$entries.json")
    echo "import $(sed -n 's/.*seconds=\([0-9.]*\) peak_rss_kib=\([0-9]*\).*/\1 \2/p' <<<"$line")" >>"$results"
    line=$("$bench" compare "$work/old-$entries.json" "$work/new-$entries.json")
    echo "compare $(sed -n 's/.*seconds=\([0-9.]*\) peak_rss_kib=\([0-9]*\).*/\1 \2/p' <<<"$line")" >>"$results"
done
echo "last comparison: $line"

awk -f bench/median.awk -f /dev/stdin "$results" <<'PROGRAM'
    { if (!($1 in n)) order[++cases] = $1; n[$1]++; seconds[$1, n[$1]] = $2; peak[$1, n[$1]] = $3 }
    END {
        for (c = 1; c <= cases; c++) { key = order[c]; med[key] = median(seconds, key, n[key]); mem[key] = median(peak, key, n[key]) }
        for (c = 1; c <= cases; c++) {
            key = order[c]
            printf "  %-8s %7.3f s  %5.2f x the import   peak %7.1f MiB  %5.2f x the import\n", key, med[key],
                   med[key] / med["import"], mem[key] / 1024, mem[key] / mem["import"]
        }
    }
PROGRAM
