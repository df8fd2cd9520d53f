#!/usr/bin/env bash
# The long runs: every bundled world played headless for 20,000 frames under AddressSanitizer and UBSan, all at
# once. A world with an input script plays it first; then every run walks, turns and jumps in fixed rounds, and each
# Varnu world is played twice, once saving and restoring now and then, once also every 37 frames. Kelvane and
# Ruvello save nothing, so their runs only play. A run passes when it exits 0, writes nothing to stderr (the
# sanitizers end a process on any error or leak), runs every frame, loads its world, makes its soldier or balls,
# saves and restores as often as asked, and saves again straight after a restore what it restored.
#   bash scripts/play-long.sh [frames]        (default 20000)
# VARNU_LONG_KEEP=1 keeps the runs' files; VARNU_LONG_SECONDS bounds each run (default 600).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-20000}
[[ $frames =~ ^[0-9]+$ ]] && [ "$frames" -ge 2000 ] || { echo "usage: bash scripts/play-long.sh [frames, at least 2000]" >&2; exit 1; }

source "$root/scripts/sanitized-runs.sh"
folder="${VARNU_LONG_FOLDER:-$root/build-sanitize}"
[ -n "${VARNU_LONG_NO_BUILD:-}" ] || build_sanitized "$folder" long "$(nproc)" c4host Varnu Kelvane Ruvello
host="$folder/bin/c4host"
[ -z "${VARNU_LONG_KEEP:-}" ] || keep="the runs' files are in"

# name, module, world ("-" when the script starts it), input script ("-" for none), the frame the rounds of play
# start at, how the run saves (none; long: now and then, with long stretches between, in which what outlives a
# restore shows; often: also saves and restores every 37 frames, so a game is restored in nearly every state) and
# the entity the world must have made ("-" for none).
runs=(
  "arena        Varnu   -                    data/script/Demo.txt    1000 long  sold"
  "arena-often  Varnu   -                    data/script/Demo.txt    1000 often sold"
  "scenery      Varnu   world/Scenery        data/script/Scenery.txt 600  long  sold"
  "scenery-often Varnu  world/Scenery        data/script/Scenery.txt 600  often sold"
  "night        Varnu   world/Night          -                       100  long  sold"
  "night-often  Varnu   world/Night          -                       100  often sold"
  "kelvane      Kelvane world/Kelvane        -                       100  none  sold"
  "nospawn      Kelvane world/KelvaneNoSpawn -                       100  none  -"
  "ruvello      Ruvello world/Ruvello        -                       100  none  ball"
)

# Rounds of play of 2500 frames from frame $1 to the last frame $2, each twice running forward and back, jumping,
# stepping left and right and turning 0.4 rad: the walker looks all round yet comes back near where it began, so
# that a world without walls (the night field) keeps it. $3 is how the run saves. A saving round ends with a save:
# every other round saves, restores and saves again in one frame, which must write the same nodes twice, and the
# others quick save, then quick load 100 frames later. Saving often adds such a save, restore and save every 37
# frames.
play_rounds() {
  awk -v start="$1" -v last="$2" -v saves="$3" 'BEGIN {
    for (r = start; r <= last; r += 2500) {
      for (c = r; c < r + 2000; c += 1000) {
        p(c, "begin frwd"); p(c + 120, "end frwd")
        p(c + 180, "begin bkwd"); p(c + 300, "end bkwd")
        p(c + 340, "begin jump"); p(c + 348, "end jump")
        p(c + 400, "mouse 500 -40")
        p(c + 410, "begin left"); p(c + 470, "end left")
        p(c + 500, "begin rght"); p(c + 560, "end rght")
        p(c + 600, "mouse -300 40")
        if (saves == "none") continue
        p(c + 620, "begin lite"); p(c + 621, "end lite")
        p(c + 640, "begin fire"); p(c + 680, "end fire")
      }
      if (saves == "none") continue
      k = (r - start) / 2500
      if (saves == "often") {
        for (t = r + 20; t < r + 2200; t += 37) trip(t, k "x" (t - r))
      }
      if (k % 2 == 0) {
        trip(r + 2300, k)
      } else {
        p(r + 2200, "begin save"); p(r + 2201, "end save")
        p(r + 2300, "begin load"); p(r + 2301, "end load")
      }
    }
  }
  # Events past the last frame would not run.
  function p(frame, event) { if (frame <= last) print frame " " event }
  function trip(frame, name) {
    p(frame, "console save long" name)
    p(frame, "console restore long" name)
    p(frame, "console save again" name)
  }'
}

# The saves and restores a script asks for.
count_saves() { grep -cE '^[0-9]+ +(console +save |begin +save *$)' "$1" || true; }
count_restores() { grep -cE '^[0-9]+ +(console +restore |begin +load *$)' "$1" || true; }

start_ms=$(date +%s%3N)
limit=${VARNU_LONG_SECONDS:-600}     # no run outlives this many seconds
echo "Long runs: ${#runs[@]} runs of $frames frames each under the sanitizers" >&2
for run in "${runs[@]}"; do
  read -r name module world script start saves holds <<< "$run"
  mkdir -p "$work/$name/user"
  input="$work/$name/input.txt"
  [ "$script" != - ] && cat "$root/$script" > "$input"
  play_rounds "$start" "$frames" "$saves" >> "$input"

  options=(--module "$module" --frames "$frames" --seed 7 --user "$work/$name/user" --script "$input" --summary)
  [ "$world" != - ] && options+=(--world "$world")
  echo "$host ${options[*]}" > "$work/$name/command"
  # In a shell of its own, which tells of a process the sanitizers abort in the run's stderr, not here.
  ( timeout -s KILL "$limit" "$host" "${options[@]}"; exit $? ) > "$work/$name/stdout" 2> "$work/$name/stderr" &
  pids+=("$!")
  echo "$!" > "$work/$name/pid"
done

failed=0
for run in "${runs[@]}"; do
  read -r name module world script start saves holds <<< "$run"
  log="$work/$name/stdout"
  problems=()
  code=0
  wait "$(cat "$work/$name/pid")" || code=$?
  if [ "$code" = 137 ]; then problems+=("killed after $limit s"); elif [ "$code" != 0 ]; then problems+=("exit code $code"); fi
  [ -s "$work/$name/stderr" ] && problems+=("output on stderr")

  ran=$(awk '$1 == "summary" && $2 == "frames" { print $3 }' "$log")
  if [ -z "$ran" ]; then problems+=("ended before its summary"); elif [ "$ran" != "$frames" ]; then problems+=("ran $ran frames of $frames"); fi
  grep -q '^world loaded world/' "$log" || problems+=("no world loaded")
  grep -qE '^(Unknown command|frame [0-9]+: no action)' "$log" && problems+=("the input names a command or action the module lacks")

  input="$work/$name/input.txt"
  want=$(count_saves "$input"); got=$(grep -c '^world saved ' "$log" || true)
  [ "$got" = "$want" ] || problems+=("$got of $want saves made")
  want=$(count_restores "$input"); got=$(grep -c '^world restored ' "$log" || true)
  [ "$got" = "$want" ] || problems+=("$got of $want restores made")
  # A world saved again straight after its restore writes what the save held.
  differ=$(awk '$1 == "world" && $2 == "saved" {
      name = $5; gsub(/"/, "", name); count = substr($6, 2)
      if (name ~ /^long/) held[substr(name, 5)] = count
      else if (name ~ /^again/ && held[substr(name, 6)] != count) printf " long%s (%s nodes, then %s)", substr(name, 6), held[substr(name, 6)], count
    }' "$log")
  [ -z "$differ" ] || problems+=("saved straight after its restore, a world wrote other nodes than it came from:$differ")
  if [ -n "$ran" ] && [ "$holds" != - ]; then
    grep -qE "^summary nodes ENTY/$holds created [1-9]" "$log" || problems+=("no '$holds' entity was made")
  fi

  loaded=$(awk '$1 == "world" && $2 == "loaded" { sub(/^world\//, "", $3); print $3; exit }' "$log")
  if [ "${#problems[@]}" = 0 ]; then
    echo "  $name: $module, $loaded: passed ($(grep -c '^world saved ' "$log" || true) saves, $(grep -c '^world restored ' "$log" || true) restores)" >&2
  else
    failed=1
    echo "  $name: $module, ${loaded:-no world}: FAILED: $(IFS=';'; echo "${problems[*]}" | sed 's/;/, /g')" >&2
    if grep -qE 'refused|not restored|cannot|could not|failed|Nothing saved|Unknown command|no action' "$log"; then
      echo "  --- its first reports of a failure:" >&2
      grep -E 'refused|not restored|cannot|could not|failed|Nothing saved|Unknown command|no action' "$log" | head -10 | sed 's/^/    /' >&2
    fi
    echo "  --- the last lines of its stdout:" >&2
    tail -25 "$log" | sed 's/^/    /' >&2
    if [ -s "$work/$name/stderr" ]; then
      echo "  --- the first lines of its stderr:" >&2
      head -60 "$work/$name/stderr" | sed 's/^/    /' >&2
    fi
    echo "  --- the run (VARNU_LONG_KEEP=1 keeps its files): $(cat "$work/$name/command")" >&2
  fi
done

echo "Long runs took $(( ($(date +%s%3N) - start_ms) / 1000 )) s" >&2
exit "$failed"
