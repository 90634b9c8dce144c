#!/usr/bin/env bash
# Installs what is missing, builds the bundle and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
app=build/Tarn.app/Contents/MacOS/Tarn
if [ ! -x "$app" ]; then
    echo "The build did not produce $app." >&2
    exit 1
fi
exec "$app" "$@"
