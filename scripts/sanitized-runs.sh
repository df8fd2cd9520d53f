# Sourced by the soak run and the long runs, which start processes of the sanitized build: the sanitizers' options,
# the build of what they run, and a work folder whose processes (their pids in pids) are killed and which is removed
# when the script ends, unless keep names why it stays.

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Builds targets in folder with the options of the sanitized test build, so that one build serves both.
#   build_sanitized FOLDER LOG-NAME JOBS TARGET ...
build_sanitized() {
  local folder=$1 log=$2 jobs=$3
  shift 3
  bash "$root/scripts/setup.sh"
  mkdir -p "$folder"
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNU_WERROR=ON -DBUILD_TESTING=ON -DVARNU_SANITIZE=ON -DVARNU_BENCH=OFF > "$folder.configure.log" 2>&1 || { cat "$folder.configure.log"; exit 1; }
  cmake --build "$folder" --target "$@" -j "$jobs" > "$folder.$log.log" 2>&1 || { tail -50 "$folder.$log.log"; exit 1; }
}

work=$(mktemp -d)
pids=()
keep=""
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  if [ -n "$keep" ]; then echo "$keep: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
