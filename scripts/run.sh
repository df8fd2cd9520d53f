#!/usr/bin/env bash
# Installs what is missing, builds, and runs the host with Ruvello in its bundled world, headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=OFF -DVARNU_BENCH=OFF > /dev/null
exec "$root/build/bin/c4host" --module Ruvello --world world/Ruvello --frames 600 --seed 1 --summary "$@"
