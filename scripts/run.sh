#!/usr/bin/env bash
# Installs what is missing, builds, and starts the terminal.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"
exec "$build/bin/Tessaly" "$@"
