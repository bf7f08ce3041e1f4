#!/usr/bin/env bash
# Builds the panel and starts it in the operator's working directory, which survives rebuilds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
run_dir="$PWD/${MATRIX_BUILD_DIR:-build}/run"
work_dir="${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller"
mkdir -p "$work_dir"
if [ ! -x "$run_dir/matrix-controller" ]; then
  echo "Built the device core; the panel program is not part of this build yet." >&2
  exit 0
fi
cd "$work_dir"
exec "$run_dir/matrix-controller" "$@"
