#!/usr/bin/env bash
# Builds and runs every test suite headless; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${MATRIX_BUILD_DIR:-build}" --output-on-failure
