#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan (build-fuzz/) and runs each in turn.
# Usage: fuzz.sh [seconds per target, default 30] [target ...]   (targets: message world save config ...; all by default)
#        fuzz.sh --ci [target ...]
# A timed run adds new inputs to build-fuzz/corpus/<target>/ and starts from seed VARNU_FUZZ_SEED (1 by default;
# 0 takes a fresh seed each time), so a short run on any machine walks the first stretch of the same path a longer one
# here walked. The CI form replays the committed corpus fuzz/corpus/<target>/ (seeds and the inputs of faults once
# found), then makes a fixed number of runs from seed 1, about 30 s a target on one core, in a fresh folder: the same
# tree gives the same result every time, whatever build-fuzz/corpus holds. Crashes go to build-fuzz/crashes/<target>/.
# VARNU_FUZZ_VERBOSE=1 when running one input shows the engine's reports (why a saved game was refused, for one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
else
  seconds=${1:-30}
  shift || true
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(message world save config stringtable model animation particles plaintext starcatalogue hostscript sampleworld settings)
fi

# Runs of each target in the CI form: about 30 s of its executions per second, measured on one core of the build
# machine. Remeasure when a target's work per input changes much.
declare -A ciRuns=(
  [message]=1350 [world]=30000 [save]=11000 [config]=4000 [stringtable]=5700 [model]=9300 [animation]=5400
  [particles]=33000 [plaintext]=370000 [starcatalogue]=52000 [hostscript]=20000 [sampleworld]=58000 [settings]=6300
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fuzz="$root/build-fuzz"
mkdir -p "$fuzz"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVARNU_FUZZ=ON -DVARNU_SANITIZE=ON -DVARNU_BENCH=OFF -DBUILD_TESTING=OFF > "$fuzz.configure.log" 2>&1 || { cat "$fuzz.configure.log"; exit 1; }
cmake --build "$fuzz" --target "${targets[@]/%/_fuzzer}" -j "${VARNU_JOBS:-$(nproc)}"

# In the CI form every run sees the same addresses: libFuzzer steers by the values the code compares, pointers among
# them, so the address space is not randomised (setarch -R), and the environment, the working folder and the
# arguments, which sit on the stack, are the same whoever runs it, the data folder named relative to the working
# folder so that no checkout's path is among what the code compares. Otherwise two runs of one tree part ways after a
# few thousand inputs.
launch=()
if [ $ci -eq 1 ]; then
  launch=(env -i PATH=/usr/local/bin:/usr/bin:/bin TMPDIR=/tmp VARNU_FUZZ_DATA=../data ASAN_OPTIONS="$ASAN_OPTIONS" UBSAN_OPTIONS="$UBSAN_OPTIONS")
  if setarch "$(uname -m)" -R true 2> /dev/null; then
    launch+=(setarch "$(uname -m)" -R)
  else
    echo "note: address-space randomisation stays on (setarch -R fails here), so runs may differ"
  fi
fi

scratch=""
trap '[ -z "$scratch" ] || rm -rf "$scratch"' EXIT

for target in "${targets[@]}"; do
  mkdir -p "$fuzz/crashes/$target"
  options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="crashes/$target/")
  if [ $ci -eq 1 ]; then
    runs=${ciRuns[$target]:-}
    [ -n "$runs" ] || { echo "no CI run count for fuzz target $target"; exit 1; }
    # New inputs go to a folder made afresh for this run; the committed corpus is only read.
    scratch="$fuzz/ci-corpus"
    rm -rf "$scratch"
    mkdir "$scratch"
    echo "fuzzing $target: the committed corpus, then $runs runs from seed 1"
    options+=(-runs="$runs" -seed=1 -reload=0 ci-corpus "../fuzz/corpus/$target")
  else
    mkdir -p "$fuzz/corpus/$target"
    echo "fuzzing $target for ${seconds}s"
    options+=(-max_total_time="$seconds" -seed="${VARNU_FUZZ_SEED:-1}" "corpus/$target" "../fuzz/corpus/$target")
  fi

  (cd "$fuzz" && "${launch[@]}" "./bin/${target}_fuzzer" "${options[@]}") > "$fuzz/$target.log" 2>&1 \
    || { tail -60 "$fuzz/$target.log"; echo "fuzz target $target failed; the input is in $fuzz/crashes/$target/"; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done|^#[0-9]+[[:space:]]+DONE' "$fuzz/$target.log" | tr '\n' ' '; echo
  if [ -n "$scratch" ]; then
    rm -rf "$scratch"
    scratch=""
  fi
done
