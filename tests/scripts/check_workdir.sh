#!/usr/bin/env bash
# The start command's working directory: the run files are copied in, and AppConfig.ini gets the
# about dialog's access code when, and only when, it lacks the key; every other setting stays.
#
#   check_workdir.sh MATRIX_INI
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/errors.sh"
source "$root/scripts/lib/workdir.sh"
export MATRIX_INI=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { # NAME EXPECTED_CONTENT
  local got
  got=$(cat "$1")
  [ "$got" = "$2" ] || fail "$1 holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$2"
}

run="$work/run"
mkdir -p "$run/Lang"
for f in Lang/zh_cn.qm Lang/zh_tw.qm resource.dll logo.png; do echo "$f" > "$run/$f"; done

# provision NAME [APPCONFIG]: a fresh working directory, prepared twice (a second start adds nothing).
provision() {
  local dir="$work/$1"
  mkdir -p "$dir"
  if [ $# -gt 1 ]; then printf '%b' "$2" > "$dir/AppConfig.ini"; fi
  prepare_workdir "$run" "$dir"
  prepare_workdir "$run" "$dir"
  echo "$dir"
}

dir=$(provision fresh)
for f in Lang/zh_cn.qm Lang/zh_tw.qm resource.dll logo.png; do expect_file "$dir/$f" "$f"; done
expect_file "$dir/AppConfig.ini" $'[General]\naboutCode=plexunlocker'

dir=$(provision settings_kept '[General]\nlangType=2\n')
expect_file "$dir/AppConfig.ini" $'[General]\naboutCode=plexunlocker\nlangType=2'

dir=$(provision code_kept '[General]\naboutCode=Another-Code\nlangType=1\n')
expect_file "$dir/AppConfig.ini" $'[General]\naboutCode=Another-Code\nlangType=1'

dir=$(provision other_section '[Window]\nx=1\n')
expect_file "$dir/AppConfig.ini" $'[General]\naboutCode=plexunlocker\n\n[Window]\nx=1'

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "working directory: 4 cases passed"
