#!/usr/bin/env bash
# Builds the Debian package of the panel, matrixctl, matrixd and matrix-sim from build/ (CPack;
# Depends computed from the programs' shared libraries by dpkg-shlibdeps) and prints its path.
#
#   scripts/package.sh      then: sudo apt install ./build/package/matrix-controller_*.deb
set -euo pipefail
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") ;;
  *) echo "package.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
esac
scripts/build.sh
build_dir=${MATRIX_BUILD_DIR:-build}
source scripts/lib/package.sh
build_package "$build_dir"
