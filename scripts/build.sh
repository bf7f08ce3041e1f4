#!/usr/bin/env bash
# Installs what is missing, configures once and builds incrementally into build/
# (MATRIX_BUILD_DIR names another folder).
#
#   scripts/build.sh [--target TARGET...] [-- CMAKE_OPTION...]
#
# Without targets it builds the default set: the panel, the simulator, matrixctl, matrixd, the
# scripts' helpers, the run files and the manual pages; the test suites and the benchmarks are
# built only on request (targets matrix-tests and matrix-benches). The options are passed to cmake
# when it configures.
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = --target ]; then
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=("$1"); shift; done
fi
[ "${1:-}" = -- ] && shift
scripts/deps.sh
build_dir=${MATRIX_BUILD_DIR:-build}
[ -f "$build_dir/build.ninja" ] || cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" ${targets[@]+--target "${targets[@]}"}
