#!/usr/bin/env bash
# What each counting rule costs the scan: the benchmark tree scanned warm with no rule
# and with each rule on its own, single-threaded and at the window's thread count, in
# one interleaved run (every round runs each case once, in turn); medians, and each
# case beside the scan with no rule. Given BASE=path/to/another/build (the build before
# the rules, say), its scan_bench runs in the same rounds, to show what the rules cost
# when off.
# Usage: bash bench/compare_rules.sh [TREE_FOLDER] [ROUNDS]   (defaults /tmp/zk-bench-tree, 15)
set -euo pipefail
cd "$(dirname "$0")/.."

tree=${1:-/tmp/zk-bench-tree}
rounds=${2:-15}
base=${BASE:-}

scripts/install_packages.sh $(cat scripts/packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --parallel 2 --target scan_bench make_tree >/dev/null
if [ ! -e "$tree/.complete" ]; then
    rm -rf "$tree"
    build-release/bench/make_tree "$tree"
    touch "$tree/.complete"
fi

ours=build-release/bench/scan_bench
window=$("$ours" --threads window "$tree" | sed -n 's/.*threads=\([0-9]*\).*/\1/p')
results=$(mktemp)
trap 'rm -f "$results"' EXIT

rules=("none" "disk-usage" "links-once" "hidden" "folder-sizes" "du-rules" "one-file-system" "exclude=*.tmp" "exclude=file3.dat")

run_case() { # name threads program arguments...
    local name=$1 threads=$2
    shift 2
    local line
    line=$("$@" | tail -n 1)
    echo "$name $threads $(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line") $(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")" >>"$results"
}

echo "tree: $tree, $rounds rounds, the window's thread count: $window, load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$ours" "$tree" >/dev/null
for round in $(seq "$rounds"); do
    for threads in 1 "$window"; do
        [ -n "$base" ] && run_case base "$threads" "$base/bench/scan_bench" --threads "$threads" "$tree"
        for rule in "${rules[@]}"; do
            if [ "$rule" = none ]; then
                run_case none "$threads" "$ours" --threads "$threads" "$tree"
            else
                run_case "$rule" "$threads" "$ours" --threads "$threads" --rule "$rule" "$tree"
            fi
        done
    done
done

awk -f bench/median.awk -f /dev/stdin "$results" <<'PROGRAM'
    { key = $1 " " $2; if (!(key in n)) order[++cases] = key; n[key]++; seconds[key, n[key]] = $3; peak[key, n[key]] = $4 }
    END {
        for (c = 1; c <= cases; c++) { key = order[c]; med[key] = median(seconds, key, n[key]); mem[key] = median(peak, key, n[key]) }
        print "median seconds of the warm scan, and beside the scan with no rule"
        for (c = 1; c <= cases; c++) {
            key = order[c]
            split(key, part, " ")
            printf "  %-18s %2d threads %7.3f s  %+6.1f %%  peak %.1f MiB\n", part[1], part[2], med[key],
                   100 * (med[key] / med["none " part[2]] - 1), mem[key] / 1024
        }
    }
PROGRAM
