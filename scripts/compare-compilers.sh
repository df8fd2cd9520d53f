#!/usr/bin/env bash
# Builds the host and modules with GCC and with Clang, runs every bundled world from one seed on both and compares
# what the runs print and the games they save: a seeded run must not depend on the compiler.
# Usage: compare-compilers.sh [seed] [frames]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seed=${1:-7}
frames=${2:-2000}
cd "$root"
flags=(-DBUILD_TESTING=OFF -DVARNU_BENCH=OFF -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=gcc CXX=g++ bash scripts/build.sh build-compare-gcc "${flags[@]}" > /dev/null
CC=clang CXX=clang++ bash scripts/build.sh build-compare-clang "${flags[@]}" > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, module, world ("-" when the script starts it), input script ("-": the run saves the game before it ends).
runs=(
  "arena   Varnu   -                    data/script/Demo.txt"
  "scenery Varnu   world/Scenery        data/script/Scenery.txt"
  "night   Varnu   world/Night          -"
  "kelvane Kelvane world/Kelvane        -"
  "nospawn Kelvane world/KelvaneNoSpawn -"
  "ruvello Ruvello world/Ruvello        -"
)

# Prints a run's output, its benchmark timings left out, then a checksum of every file it saved.
run() {
  local folder=$1 module=$2 world=$3 script=$4 user
  user=$(mktemp -d -p "$work")
  local args=(--module "$module" --frames "$frames" --seed "$seed" --user "$user" --trace events,positions:50 --summary)
  [ "$world" = - ] || args+=(--world "$world")
  if [ "$script" = - ]; then args+=(--script-text "$((frames - 1)) console save final"); else args+=(--script "$root/$script"); fi
  "$folder/bin/c4host" "${args[@]}" 2>&1 | grep -v '^Benchmark: ' || true
  (cd "$user" && find . -type f | sort | xargs -r md5sum)
}

status=0
for entry in "${runs[@]}"; do
  read -r name module world script <<< "$entry"
  run build-compare-gcc "$module" "$world" "$script" > "$work/$name.gcc"
  run build-compare-clang "$module" "$world" "$script" > "$work/$name.clang"
  if cmp -s "$work/$name.gcc" "$work/$name.clang"; then
    echo "same   $name"
  else
    echo "differ $name"
    diff "$work/$name.gcc" "$work/$name.clang" | head -n 10 || true
    status=1
  fi
done
exit "$status"
