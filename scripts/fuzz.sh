#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan (build-fuzz/) and runs each for a time.
# Usage: fuzz.sh [seconds per target, default 30] [target ...]   (targets: message world save config ...; all by default)
# New inputs go to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/<target>/; the seeds are fuzz/corpus/<target>/.
# Runs start from seed VARNU_FUZZ_SEED (1 by default), so a short run on any machine walks the first stretch of the same
# path a longer one here walked; VARNU_FUZZ_SEED=0 takes a fresh seed each time. VARNU_FUZZ_VERBOSE=1 when running one
# input shows the engine's reports (why a saved game was refused, for one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(message world save config stringtable model animation particles plaintext starcatalogue hostscript sampleworld settings)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzz="$root/build-fuzz"
mkdir -p "$fuzz"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVARNU_FUZZ=ON -DVARNU_SANITIZE=ON -DVARNU_BENCH=OFF -DBUILD_TESTING=OFF > "$fuzz.configure.log" 2>&1 || { cat "$fuzz.configure.log"; exit 1; }
cmake --build "$fuzz" --target "${targets[@]/%/_fuzzer}" -j "${VARNU_JOBS:-$(nproc)}"

for target in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$target" "$fuzz/crashes/$target"
  echo "fuzzing $target for ${seconds}s"
  "$fuzz/bin/${target}_fuzzer" -max_total_time="$seconds" -seed="${VARNU_FUZZ_SEED:-1}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$fuzz/crashes/$target/" "$fuzz/corpus/$target" "$root/fuzz/corpus/$target" > "$fuzz/$target.log" 2>&1 \
    || { tail -60 "$fuzz/$target.log"; echo "fuzz target $target failed; the input is in $fuzz/crashes/$target/"; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "$fuzz/$target.log" | tr '\n' ' '; echo
done
