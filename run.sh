#!/usr/bin/env bash
# Builds the program optimised and starts it, on FILE when one is given.
set -euo pipefail
args=()
for a in "$@"; do
  # Resolve a relative file name before leaving the caller's folder behind.
  if [ -e "$a" ]; then args+=("$(realpath "$a")"); else args+=("$a"); fi
done
cd "$(dirname "$0")"
scripts/install-deps.sh
build=build-release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORLITH_BUILD_TESTS=OFF -DORLITH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orlith
exec "$build/app/orlith" "${args[@]}"
