#!/usr/bin/env bash
# Builds in Release and runs the arena server benchmarks on one pinned processor: in process, then over ENet with a
# client process per other player (the clients keep off that processor), then the battle rows (players firing, many
# projectiles or explosions at once, a client playing back a battle). Prints two tables.
#   bash bench/run.sh [processor]        (default: the last one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

folder="$root/build-release"
mkdir -p "$folder"
cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARNU_BENCH=ON > "$folder.configure.log" 2>&1 || { cat "$folder.configure.log"; exit 1; }
cmake --build "$folder" --target varnu_bench varnu_benchpeer -j 3 > "$folder.build.log" 2>&1 || { tail -50 "$folder.build.log"; exit 1; }

cpu=${1:-$(( $(nproc --all) - 1 ))}
csv=$(mktemp)
battle=$(mktemp)
trap 'rm -f "$csv" "$battle"' EXIT
echo "Running on processor $cpu (about two minutes)..." >&2
taskset -c "$cpu" "$folder/bin/varnu_bench" --benchmark_filter='^ArenaServer(Frame|ENet)/' --benchmark_format=csv > "$csv" 2> /dev/null
# One run per family: a table in CSV holds the same counters on every row.
for family in ArenaServerBattle ProjectileCount ExplosionCount ArenaClientBattle; do
	taskset -c "$cpu" "$folder/bin/varnu_bench" --benchmark_filter="^$family/" --benchmark_format=csv >> "$battle" 2> /dev/null
done

# One row per run: growth is the median against the same transport's median at 8 players. Bytes per second per client
# include 28 bytes of UDP and IP headers per datagram; the largest datagram in process is a packet with those 28
# bytes, over ENet the UDP payload a client received.
awk -F, '
	function unquote(s) { gsub(/"/, "", s); return s }
	/^name,/ { for (i = 1; i <= NF; i++) column[unquote($i)] = i; next }
	!("name" in column) { next }
	{
		name = unquote($column["name"])
		split(name, part, "/")
		transport = (part[1] == "ArenaServerFrame") ? "in process" : "ENet"
		players = part[2]; sub(/players:/, "", players)
		busy = part[3]; sub(/busy:/, "", busy)
		n = ++rows
		label[n] = sprintf("%-10s %3d%s", transport, players, (busy == "1") ? " busy" : "     ")
		failed[n] = (column["error_occurred"] && unquote($column["error_occurred"]) == "true") ? unquote($column["error_message"]) : ""
		median[n] = $column["median_us"] + 0; p99[n] = $column["p99_us"] + 0
		rate[n] = $column["client_Bps"] + 0; largest[n] = $column["largest_datagram"] + 0
		allocs[n] = $column["allocs_per_frame"] + 0
		if (players == 8 && busy == "0") base[transport] = median[n]
		kind[n] = transport
	}
	END {
		printf "%-19s %10s %10s %8s %12s %9s %12s\n", "transport, N", "median µs", "p99 µs", "vs N=8", "B/s/client", "largest", "allocs/frame"
		for (n = 1; n <= rows; n++) {
			if (failed[n] != "") { printf "%-19s failed: %s\n", label[n], failed[n]; continue }
			growth = (base[kind[n]] > 0) ? sprintf("%.2f", median[n] / base[kind[n]]) : "-"
			printf "%-19s %10.1f %10.1f %8s %12.0f %9d %12.2f\n", label[n], median[n], p99[n], growth, rate[n], largest[n], allocs[n]
		}
	}' "$csv"

# The battle rows: the server's or client's frame, and for the counts the cost each projectile or explosion adds (the
# frame less the host's empty frame, over the count). Bytes and datagrams are the server's, as above.
echo
awk -F, '
	function unquote(s) { gsub(/"/, "", s); return s }
	function value(name) { return ((name in column) && ($column[name] != "")) ? $column[name] + 0 : -1 }
	/^name,/ { split("", column); for (i = 1; i <= NF; i++) column[unquote($i)] = i; next }
	!("name" in column) { next }
	{
		name = unquote($column["name"]); sub(/\/iterations:[0-9]+$/, "", name)
		n = ++rows
		label[n] = name
		failed[n] = (column["error_occurred"] && unquote($column["error_occurred"]) == "true") ? unquote($column["error_message"]) : ""
		median[n] = value("median_us"); p99[n] = value("p99_us"); allocs[n] = value("allocs_per_frame")
		rate[n] = value("client_Bps"); largest[n] = value("largest_datagram")
		item[n] = value("us_per_projectile"); if (item[n] < 0) item[n] = value("us_per_explosion")
	}
	function show(x, format) { return (x < 0) ? sprintf("%" length(sprintf(format, 0)) "s", "-") : sprintf(format, x) }
	END {
		printf "%-28s %10s %10s %12s %12s %9s %10s\n", "battle row", "median µs", "p99 µs", "allocs/frame", "B/s/client", "largest", "µs/item"
		for (n = 1; n <= rows; n++) {
			if (failed[n] != "") { printf "%-28s failed: %s\n", label[n], failed[n]; continue }
			printf "%-28s %10.1f %10.1f %12.2f %12s %9s %10s\n", label[n], median[n], p99[n], allocs[n], show(rate[n], "%12.0f"), show(largest[n], "%9d"), show(item[n], "%10.3f")
		}
	}' "$battle"
