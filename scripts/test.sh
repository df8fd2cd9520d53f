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

# With --sanitize, also the receive-path fuzzer: clang, its own folder, a bounded run under the sanitizers.
if [ "${1:-}" = "--sanitize" ]; then
  fuzz="$root/build-fuzz"
  mkdir -p "$fuzz/corpus"
  cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVARNU_FUZZ=ON -DVARNU_SANITIZE=ON -DVARNU_BENCH=OFF -DBUILD_TESTING=OFF > "$fuzz.configure.log" 2>&1 || { cat "$fuzz.configure.log"; exit 1; }
  cmake --build "$fuzz" --target message_fuzzer -j "$(nproc)"
  "$fuzz/bin/message_fuzzer" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 "$fuzz/corpus" "$root/fuzz/corpus"
fi
