#!/usr/bin/env bash
# Installs what is missing, builds the bundle and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
app=build/Tarn.app/Contents/MacOS/Tarn
if [ -x "$app" ]; then
    exec "$app" "$@"
fi
echo "The application shell is not built yet; the data model library and the login helper are in build/Tarn.app."
