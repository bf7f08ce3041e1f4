#!/usr/bin/env bash
# Builds the Debian package of the panel, matrixctl and matrix-sim from build/ (CPack; Depends
# computed from the programs' shared libraries by dpkg-shlibdeps) and prints its path.
#
#   scripts/package.sh      then: sudo apt install ./build/package/matrix-controller_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") ;;
  -h | --help) sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "package.sh: unknown option \"$1\" (see --help)" >&2; exit 2 ;;
esac
scripts/build.sh
build_dir=${MATRIX_BUILD_DIR:-build}
source scripts/lib/package.sh
build_package "$build_dir"
