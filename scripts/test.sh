#!/usr/bin/env bash
# Builds and runs every test suite headless; exits non-zero on any failure. Then builds the whole
# tree again with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, incrementally like
# build/) and runs every suite there too, failing on any finding; the fuzz suites run a tenth of
# their rounds there (their full rounds ran in the first pass). MATRIX_SKIP_SANITIZE=1 skips the
# second pass for a quick local run. Each pass prints how long its build and its tests took.
#
#   scripts/test.sh                            both passes
#   MATRIX_SKIP_SANITIZE=1 scripts/test.sh     the plain pass only
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."

# The share of the fuzz suites' rounds the sanitizer pass runs, in percent.
readonly SANITIZER_FUZZ_PERCENT=10

# minutes SECONDS: "M min S s"
minutes() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }

# run_pass NAME BUILD_DIR [CMAKE_OPTION...]: builds the programs and the suites into BUILD_DIR and
# runs every suite; prints the pass's durations.
run_pass() {
  local name=$1 build_dir=$2 started built
  shift 2
  started=$SECONDS
  MATRIX_BUILD_DIR=$build_dir scripts/build.sh --target all matrix-tests -- "$@"
  built=$SECONDS
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure
  echo "$name pass: build $(minutes $((built - started))), tests $(minutes $((SECONDS - built)))," \
    "in all $(minutes $((SECONDS - started)))"
}

started=$SECONDS
run_pass Plain "${MATRIX_BUILD_DIR:-build}"
if [ "${MATRIX_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "test.sh: the sanitizer pass is skipped (MATRIX_SKIP_SANITIZE=1); $(minutes $((SECONDS - started))) in all"
  exit 0
fi

asan_dir=${MATRIX_ASAN_BUILD_DIR:-build-asan}
# build.sh passes the option only when it configures; a folder configured otherwise is switched.
if [ -f "$asan_dir/CMakeCache.txt" ] && ! grep -q '^MATRIX_SANITIZE:BOOL=ON$' "$asan_dir/CMakeCache.txt"; then
  cmake -S . -B "$asan_dir" -DMATRIX_SANITIZE=ON
fi
# The fast unwinder stops at Qt's frames (Qt is built without frame pointers), which is enough to
# match the leak suppressions but one: the suite that needs the slow one asks for it itself.
export ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export MATRIX_FUZZ_ROUNDS_PERCENT=$SANITIZER_FUZZ_PERCENT
run_pass Sanitizer "$asan_dir" -DMATRIX_SANITIZE=ON
echo "test.sh: every suite passed in both passes; $(minutes $((SECONDS - started))) in all"
