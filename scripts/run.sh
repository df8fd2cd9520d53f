#!/usr/bin/env bash
# Installs what is missing, builds, and runs a module headless in its bundled world.
#   bash scripts/run.sh [varnu|scenery|night|ruvello|kelvane] [host options]
# Varnu (the default) plays the arena with the demo input script and prints an account of what happened; scenery
# walks a soldier through the scenery world's door and teleporter, saves, walks on and restores; night plays the
# night field under the stars, in the rain.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

module=varnu
if [[ $# -gt 0 && $1 != -* ]]; then module=$1; shift; fi
names="varnu, scenery, night, ruvello or kelvane"
case "$module" in
	varnu|scenery|night|ruvello|kelvane) ;;
	*)
		echo "run.sh: \"$module\" is not a run it knows: it knows $names" >&2
		echo "usage: bash scripts/run.sh [varnu|scenery|night|ruvello|kelvane] [host options]" >&2
		exit 1 ;;
esac

bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
echo "run.sh: building in build/ (the first build takes a few minutes; later ones build only what changed)"
log="$root/build/run-build.log"
if ! bash "$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=OFF -DVARNU_BENCH=OFF > "$log" 2>&1; then
	tail -n 40 "$log" >&2
	echo "run.sh: the build failed; its whole output is in $log" >&2
	exit 1
fi
host="$root/build/bin/c4host"

case "$module" in
	varnu)
		# Saved games go to a folder of their own, removed when the run ends.
		user=$(mktemp -d)
		trap 'rm -rf "$user"' EXIT
		"$host" --module Varnu --frames 700 --seed 1 --user "$user" \
			--script "$root/data/script/Demo.txt" --trace events,interface,positions:30 --summary "$@" | awk -f "$root/scripts/demo-account.awk"
		;;
	scenery)
		user=$(mktemp -d)
		trap 'rm -rf "$user"' EXIT
		"$host" --module Varnu --world world/Scenery --frames 520 --seed 1 --user "$user" \
			--script "$root/data/script/Scenery.txt" --trace events --summary "$@"
		;;
	night)
		exec "$host" --module Varnu --world world/Night --frames 900 --seed 1 --summary "$@"
		;;
	ruvello)
		exec "$host" --module Ruvello --world world/Ruvello --frames 600 --seed 1 --summary "$@"
		;;
	kelvane)
		exec "$host" --module Kelvane --world world/Kelvane --frames 600 --seed 1 --summary "$@"
		;;
esac
