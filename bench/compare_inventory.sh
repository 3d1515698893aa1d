#!/usr/bin/env bash
# What the lists of files cost beside the scan alone: the benchmark tree and a folder of
# 1,000,000 files, each scanned warm, then its 1,000 largest files listed (the types
# added up in the same walk), then its types alone, at the window's thread count, in
# one interleaved run (every round runs each case once, in turn); medians of seconds
# and peak memory, each beside the scan's.
# Usage: bash bench/compare_inventory.sh [WORK_FOLDER] [ROUNDS]   (defaults /tmp/zk-bench-inventory, 9)
set -euo pipefail
cd "$(dirname "$0")/.."

work=${1:-/tmp/zk-bench-inventory}
rounds=${2:-9}

scripts/install_packages.sh $(cat scripts/packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --parallel 2 --target inventory_bench make_tree >/dev/null
mkdir -p "$work"
for shape in tree flat; do
    if [ ! -e "$work/$shape.complete" ]; then
        rm -rf "${work:?}/$shape"
        if [ "$shape" = tree ]; then
            build-release/bench/make_tree "$work/$shape"
        else
            build-release/bench/make_tree --flat 1000000 "$work/$shape"
        fi
        touch "$work/$shape.complete"
    fi
done

bench=build-release/bench/inventory_bench
results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "work: $work, $rounds rounds, load: $(cut -d' ' -f1-3 /proc/loadavg)"
for shape in tree flat; do
    "$bench" --threads window scan "$work/$shape" >/dev/null
done
for round in $(seq "$rounds"); do
    for shape in tree flat; do
        for what in scan largest=1000 types; do
            line=$("$bench" --threads window "$what" "$work/$shape")
            seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")
            peak=$(sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' <<<"$line")
            echo "$shape $what $seconds $peak" >>"$results"
        done
    done
done

awk -f bench/median.awk -f /dev/stdin "$results" <<'PROGRAM'
    { key = $1 " " $2; if (!(key in n)) order[++cases] = key; n[key]++; seconds[key, n[key]] = $3; peak[key, n[key]] = $4 }
    END {
        for (c = 1; c <= cases; c++) { key = order[c]; med[key] = median(seconds, key, n[key]); mem[key] = median(peak, key, n[key]) }
        print "medians, warm, at the window's thread count; each beside the scan of the same folder"
        for (c = 1; c <= cases; c++) {
            key = order[c]
            split(key, part, " ")
            scan = part[1] " scan"
            printf "  %-5s %-13s %7.3f s  %5.2f x the scan   peak %6.1f MiB  %+6.1f MiB beside the scan\n", part[1], part[2],
                   med[key], med[key] / med[scan], mem[key] / 1024, (mem[key] - mem[scan]) / 1024
        }
    }
PROGRAM
