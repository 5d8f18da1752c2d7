#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the default data
# directory (or the one named by $1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
data=${1:-klv-data}
if [ -x build/release/bin/klvadmin ]; then
  build/release/bin/klvadmin --data "$data" demo
else
  echo "run: klvadmin is not built yet" >&2
  exit 1
fi
