#!/usr/bin/env bash
# Builds the project and prints the benchmark figures, with the machine they come from:
#   - start-up to the first painted frame and peak memory, beside CuteCom and a bare Qt window;
#   - click to last byte of "Switch" and "One By One", against the floor of the design's pauses;
#   - the debug console's time and memory per logged command as its log grows;
#   - the web port: memory per WebSocket client, a change reaching 1, 10 and 64 clients, and the
#     page in headless Chromium (load to interactive, a change to its repaint);
#   - soak: matrixd's peak and settled memory and its processor time under 200 clients and
#     10 000 routes, and how many routes its queue took and refused.
# Figures, not tests: nothing here passes or fails on a time. More repetitions steady the medians
# on a busy machine.
#
#   scripts/bench.sh [STARTUP_RUNS [SWITCH_REPETITIONS [CONSOLE_SAMPLES [GET_RUNS [WALL_RUNS]]]]]
#   (default 31 21 9 1 21)
#
# Headless by default (QT_QPA_PLATFORM=offscreen); another Qt platform set in the environment is
# used for every program alike.
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."
scripts/deps.sh --bench
scripts/build.sh --target matrix-benches
run_dir="${MATRIX_BUILD_DIR:-build}/run"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo) memory," \
  "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(dpkg-query -W -f='${Version}' libqt5core5a)"
echo "Taken $(date -u '+%Y-%m-%d %H:%M UTC'), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
"$run_dir/bench-startup" "${1:-31}"
echo
"$run_dir/bench-switch" "${2:-21}"
echo
"$run_dir/bench-console" "${3:-9}"
echo
"$run_dir/bench-wait" "${4:-1}" "${5:-21}"
echo
"$run_dir/bench-links"
echo
"$run_dir/bench-videohub"
echo
"$run_dir/bench-web" "${2:-21}"
echo
/usr/bin/python3 bench/bench-web-page.py "$run_dir/matrixd" "$run_dir/matrix-sim" "${2:-21}"
echo
"$run_dir/bench-soak"
echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
