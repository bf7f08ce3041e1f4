#!/usr/bin/env bash
# Builds the panel and starts it in the operator's working directory, which survives rebuilds:
# ${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller. Settings, aliases and the card list
# stay there; the translations, resource.dll and the logo are refreshed from the build each start.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/workdir.sh
scripts/build.sh
run_dir="$PWD/${MATRIX_BUILD_DIR:-build}/run"
work_dir="${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller"
prepare_workdir "$run_dir" "$work_dir"
cd "$work_dir"
exec "$run_dir/matrix-controller" "$@"
