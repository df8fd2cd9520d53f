#!/usr/bin/env bash
# The soak run: a host and 8 client processes on the loopback address, built with AddressSanitizer and UBSan, walk,
# turn and jump at random from fixed seeds while the host saves now and then; halfway one client leaves and a new
# one joins. At the end every process must exit cleanly and every client must see each soldier within the
# correction bound of where the host has it.
#   bash bench/soak.sh [minutes]        (default 1; fractions such as 0.5 are fine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-1}
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); if (s < 10) s = 10; print s }')

source "$root/scripts/sanitized-runs.sh"
[ -n "${VARNU_SOAK_NO_BUILD:-}" ] || build_sanitized "$root/build-sanitize" soak 3 varnu_soakpeer
peer="${VARNU_SOAK_FOLDER:-$root/build-sanitize}/bin/varnu_soakpeer"

now_ms() { date +%s%3N; }
limit=$((seconds + 60))     # no process outlives this many seconds
start=$(now_ms)
stop=$((start + seconds * 1000))
leave=$((start + seconds * 500))
echo "Soak: $seconds s of play, host and 8 clients under the sanitizers" >&2

mkdir -p "$work/saves"
timeout -s KILL "$limit" "$peer" host 1 "$stop" "$work/saves" > "$work/host.log" 2>&1 &
host=$!; pids+=("$host")

port=""
for _ in $(seq 1 300); do
  port=$(awk '$1 == "port" { print $2; exit }' "$work/host.log")
  [ -n "$port" ] && break
  kill -0 "$host" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then echo "the host did not start:" >&2; cat "$work/host.log" >&2; exit 1; fi

clients=(2 3 4 5 6 7 8 9)
declare -A client_pid
for seed in "${clients[@]}"; do
  extra=()
  [ "$seed" = 9 ] && extra=("$leave")
  timeout -s KILL "$limit" "$peer" join "$port" "$seed" "$stop" "${extra[@]}" > "$work/client$seed.log" 2>&1 &
  client_pid[$seed]=$!; pids+=("$!")
done

# The leaver goes halfway; a new client takes its place.
failed=0
wait "${client_pid[9]}" || { echo "client 9 (the leaver) failed" >&2; failed=1; }
timeout -s KILL "$limit" "$peer" join "$port" 10 "$stop" > "$work/client10.log" 2>&1 &
client_pid[10]=$!; pids+=("$!")

for seed in 2 3 4 5 6 7 8 10; do
  wait "${client_pid[$seed]}" || { echo "client $seed failed" >&2; failed=1; }
done
wait "$host" || { echo "the host failed" >&2; failed=1; }

grep -q '^left$' "$work/client9.log" || { echo "client 9 did not leave early" >&2; failed=1; }

# Every staying client sees the host's soldiers, each within the correction bound.
for seed in 2 3 4 5 6 7 8 10; do
  awk -v who="client $seed" '
    FNR == 1 { file++ }
    file == 1 && $1 == "bound" { bound = $2 + 0 }
    file == 1 && $1 == "view" { hx[$2] = $3; hy[$2] = $4; hz[$2] = $5; hostCount++ }
    file == 2 && $1 == "view" { seen[$2] = 1; count++
      if (!($2 in hx)) { printf "%s sees player %s, whom the host does not have\n", who, $2; bad = 1; next }
      d = sqrt(($3 - hx[$2]) ^ 2 + ($4 - hy[$2]) ^ 2 + ($5 - hz[$2]) ^ 2)
      if (d > bound) { printf "%s sees player %s %.3f units from the host\x27s view\n", who, $2, d; bad = 1 } }
    END {
      if (hostCount < 9) { printf "the host sees %d soldiers, not 9\n", hostCount; bad = 1 }
      for (k in hx) if (!(k in seen)) { printf "%s does not see player %s\n", who, k; bad = 1 }
      exit bad }' "$work/host.log" "$work/client$seed.log" >&2 || failed=1
done

if [ "$failed" != 0 ]; then
  for log in "$work"/*.log; do echo "== $(basename "$log")" >&2; tail -30 "$log" >&2; done
  echo "Soak failed" >&2
  exit 1
fi
echo "Soak passed: $(grep -c '^view ' "$work/host.log") soldiers agree, $(awk '$1 == "saves" { print $2 }' "$work/host.log") saves" >&2
