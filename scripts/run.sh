#!/usr/bin/env bash
# Installs what is missing, builds, starts the dev server on loopback and the terminal pointed
# at it. The dev server ends with the terminal.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSALY_BUILD_DIR:-$top/build}
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh"

ports=$(mktemp)
"$build/bin/devserver" --http-port 0 --quote-port 0 >"$ports" 2>"$build/devserver.log" &
devserver=$!
trap 'kill $devserver 2>/dev/null; rm -f "$ports"' EXIT
for _ in $(seq 1 100); do
  grep -q "^devserver listening" "$ports" && break
  sleep 0.1
done
http=$(sed -n 's/^devserver listening http=\([0-9]*\).*/\1/p' "$ports")
if [ -z "$http" ]; then
  echo "run: the dev server did not start; see $build/devserver.log" >&2
  exit 1
fi
export TESSALY_CONFIG_URL="http://127.0.0.1:$http/cdn/tessaly/config/pc/pc_config.file"
"$build/bin/Tessaly" "$@"
