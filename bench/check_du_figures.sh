#!/usr/bin/env bash
# Holds the scan under du's rules against du itself, folder by folder, on a real tree:
# lengths against `du -b`, disk usage against `du -B1`, each also on one file system
# (`-x`). Prints, for each, how many folders agree and the first that do not; exits 1
# when any does not. Hard links with names in two folders count where the walk meets
# them first, for du as for the scan, so the single-threaded scan is the one compared.
# Usage: bash bench/check_du_figures.sh [FOLDER]   (default /usr)
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$(realpath "${1:-/usr}")
scripts/install_packages.sh $(cat scripts/packages.txt)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --parallel 2 --target scan_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# One comparison: a name, our rules, du's options.
compare() {
    local name=$1 rules=$2 du_options=$3
    # shellcheck disable=SC2086
    build-release/bench/scan_bench --threads 1 $rules --folders "$folder" | sed '$d' | sort -t$'\t' -k2 >"$work/ours"
    # shellcheck disable=SC2086
    du $du_options "$folder" 2>/dev/null | sort -t$'\t' -k2 >"$work/du" || true
    local agree total
    total=$(wc -l <"$work/du")
    agree=$(join -t$'\t' -1 2 -2 2 "$work/ours" "$work/du" | awk -F'\t' '$2 == $3' | wc -l)
    printf '%-32s %d of %d folders agree (ours lists %d)\n' "$name" "$agree" "$total" "$(wc -l <"$work/ours")"
    if [ "$agree" -ne "$total" ] || [ "$(wc -l <"$work/ours")" -ne "$total" ]; then
        failed=1
        join -t$'\t' -a1 -a2 -e '-' -o 0,1.1,2.1 -1 2 -2 2 "$work/ours" "$work/du" | awk -F'\t' '$2 != $3' | head -n 5 |
            awk -F'\t' '{ printf "    %s: ours %s, du %s\n", $1, $2, $3 }'
    fi
}

echo "folder: $folder"
compare "lengths (du -b)" "--rule du-rules" "-b"
compare "disk usage (du -B1)" "--rule du-rules --rule disk-usage" "-B1"
compare "lengths, one file system" "--rule du-rules --rule one-file-system" "-b -x"
compare "disk usage, one file system" "--rule du-rules --rule disk-usage --rule one-file-system" "-B1 -x"
exit "$failed"
