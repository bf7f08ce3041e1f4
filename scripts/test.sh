#!/usr/bin/env bash
# Builds and runs every test suite headless; exits non-zero on any failure. Then builds the whole
# tree again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, incrementally like
# build/) and runs every suite there too, failing on any finding. MATRIX_SKIP_SANITIZE=1 skips the
# second pass for a quick local run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${MATRIX_BUILD_DIR:-build}" --output-on-failure

[ "${MATRIX_SKIP_SANITIZE:-0}" = 1 ] && exit 0

asan_dir=${MATRIX_ASAN_BUILD_DIR:-build-asan}
# build.sh passes the option only when it configures; a folder configured otherwise is switched.
if [ -f "$asan_dir/CMakeCache.txt" ] && ! grep -q '^MATRIX_SANITIZE:BOOL=ON$' "$asan_dir/CMakeCache.txt"; then
  cmake -S . -B "$asan_dir" -DMATRIX_SANITIZE=ON
fi
MATRIX_BUILD_DIR=$asan_dir scripts/build.sh -DMATRIX_SANITIZE=ON
# Qt is built without frame pointers: only the slow unwinder sees past its frames, which the leak
# suppressions (leaks of Qt's own, not this program's) need to match.
export ASAN_OPTIONS=fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
started=$SECONDS
ctest --test-dir "$asan_dir" --output-on-failure
echo "Sanitizer pass: $((SECONDS - started)) s of tests"
