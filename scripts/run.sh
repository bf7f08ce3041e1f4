#!/usr/bin/env bash
# Builds the panel, the simulator, matrixd and matrixctl, and starts the panel.
#
#   scripts/run.sh            the demo: the panel beside the simulated matrix switcher (matrix-sim on
#                             127.0.0.1:6800 and a pseudo-terminal), in a demo working directory of
#                             its own, ${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller-demo;
#                             the simulator stops when the panel closes.
#   scripts/run.sh --device   the panel alone, for a real device, in the operator's working directory
#                             ${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller.
#
# Both working directories survive rebuilds; the translations, resource.dll and the logo are
# refreshed from the build on every start.
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."
source scripts/lib/workdir.sh
source scripts/lib/demo.sh

case "${1:-}" in
  "") device=false ;;
  --device) device=true ;;
  *) echo "run.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
esac

scripts/build.sh --target matrix-run
run_dir="$PWD/${MATRIX_BUILD_DIR:-build}/run"
data_dir=${XDG_DATA_HOME:-$HOME/.local/share}

if $device; then
  work_dir="$data_dir/matrix-controller"
  prepare_workdir "$run_dir" "$work_dir"
  cd "$work_dir"
  exec "$run_dir/matrix-controller"
fi

work_dir="$data_dir/matrix-controller-demo"
prepare_workdir "$run_dir" "$work_dir"
trap stop_simulator EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
start_simulator "$run_dir/matrix-sim" "$work_dir/matrix-tty" "$work_dir/matrix-sim.log"
prepare_demo_workdir "$work_dir" "$work_dir/matrix-tty" "$SIM_PORT"
echo "Demo in $work_dir: serial port $work_dir/matrix-tty, network card 127.0.0.1:$SIM_PORT"
cd "$work_dir"
"$run_dir/matrix-controller"
