#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Usage: scripts/test.sh [BUILD_DIR] [ctest label regex] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
labels=${2:-}
shift $(( $# > 2 ? 2 : $# )) || true
scripts/install-deps.sh
scripts/build.sh "$dir" "$@"
args=(--test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300)
if [ -n "$labels" ]; then args+=(-L "$labels"); fi
ctest "${args[@]}"
