#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. With --sanitize the build uses ASan and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

folder="$root/build"
flags=(-DVARNU_WERROR=ON -DBUILD_TESTING=ON)
if [ "${1:-}" = "--sanitize" ]; then
  folder="$root/build-sanitize"
  flags+=(-DVARNU_SANITIZE=ON -DVARNU_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

mkdir -p "$folder"
bash "$root/scripts/build.sh" "$folder" "${flags[@]}"
cd "$folder"
ctest --output-on-failure -j "$(nproc)" --timeout 300

# With --sanitize, also 30 seconds of the soak run on this build, then every fuzz target: clang, its own folder,
# under the sanitizers, its committed corpus and then a fixed number of runs from a fixed seed, so the outcome
# depends on the tree alone.
if [ "${1:-}" = "--sanitize" ]; then
  VARNU_SOAK_NO_BUILD=1 VARNU_SOAK_FOLDER="$folder" bash "$root/bench/soak.sh" 0.5
  bash "$root/scripts/fuzz.sh" --ci
fi
