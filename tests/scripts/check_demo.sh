#!/usr/bin/env bash
# The demo's pieces (scripts/lib/demo.sh): its working directory's settings from one start to the
# next, the simulator's start when its port is taken or it cannot start at all, and the demo in
# folders whose names hold the characters INI files treat specially, where the program must offer
# the simulator's serial line.
#
#   check_demo.sh MATRIX_SIM MATRIX_INI WIDGET_MAP
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/errors.sh"
source "$root/scripts/lib/workdir.sh"
source "$root/scripts/lib/demo.sh"
source "$root/scripts/lib/xsession.sh"
simulator=$1 widget_map=$3
export MATRIX_INI=$2
work=$(mktemp -d)
blocker=
finish() {
  stop_simulator
  if [ -n "$blocker" ]; then kill "$blocker"; wait "$blocker" || true; fi
  rm -rf "$work"
}
trap finish EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { # NAME EXPECTED_CONTENT
  local got
  got=$(cat "$1")
  [ "$got" = "$2" ] || fail "$1 holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$2"
}
expect_setting() { # INI KEY EXPECTED_VALUE: as the program reads it
  local got
  got=$("$MATRIX_INI" "$1" "$2") || { fail "$1 has no readable $2"; return 0; }
  [ "$got" = "$3" ] || fail "$1: $2 reads \"$got\", expected \"$3\""
}
expect_settings() { # INI KEY=VALUE...: exactly these keys, with these values
  local ini=$1 pair keys
  shift
  for pair in "$@"; do expect_setting "$ini" "${pair%%=*}" "${pair#*=}"; done
  keys=$(awk -F= '/=/ { print $1 }' "$ini" | sort | tr '\n' ' ')
  [ "$keys" = "$(printf '%s\n' "${@%%=*}" | sort | tr '\n' ' ')" ] || fail "$ini holds the keys $keys, expected ${*%%=*}"
}
one_card() { # PORT
  printf '{"items":[{"alias":"matrix-sim","gateway":"127.0.0.1","ip":"127.0.0.1","mac":"","port":"%s","subnet":"255.255.255.0"}]}' "$1"
}

# A first start: the card, the serial line and English.
dir=$work/fresh
mkdir -p "$dir"
prepare_demo_workdir "$dir" "$dir/matrix-tty" 6800
expect_file "$dir/ipmanager" "$(one_card 6800)"
expect_settings "$dir/UserData.ini" "Port=$dir/matrix-tty"
expect_settings "$dir/AppConfig.ini" langType=2

# A later start: what the operator set stays, the serial line and the card list are the new ones.
dir=$work/again
mkdir -p "$dir"
printf '[General]\nBaud=115200\nPort=/dev/ttyS3\naudio=0\nid=12\n' > "$dir/UserData.ini"
printf '[General]\naboutCode=plexunlocker\nlangType=0\n' > "$dir/AppConfig.ini"
printf '{"items":[{"alias":"a","gateway":"","ip":"127.0.0.2","mac":"","port":"1","subnet":""},{}]}' > "$dir/ipmanager"
prepare_demo_workdir "$dir" "$dir/matrix-tty" 41000
expect_file "$dir/ipmanager" "$(one_card 41000)"
expect_settings "$dir/UserData.ini" "Port=$dir/matrix-tty" Baud=115200 audio=0 id=12
expect_settings "$dir/AppConfig.ini" aboutCode=plexunlocker langType=0

# The port is taken: the simulator says so and takes a free one, where it then serves.
"$simulator" --port 0 > "$work/blocker.log" &
blocker=$!
for _ in $(seq 100); do
  taken=$(sed -n 's/^matrix-sim: listening on TCP [0-9.]*:\([0-9]*\) .*/\1/p' "$work/blocker.log")
  [ -n "$taken" ] && break
  sleep 0.1
done
[ -n "$taken" ] || fail "the first simulator did not start"
start_simulator "$simulator" "$work/tty" "$work/sim.log" "$taken" > /dev/null 2> "$work/said" ||
  fail "no simulator beside the one on port $taken"
grep -q "127.0.0.1:$taken is taken" "$work/said" || fail "nothing said about the taken port: $(cat "$work/said")"
[[ -n ${SIM_PORT:-} && $SIM_PORT != "$taken" ]] || fail "the simulator took port ${SIM_PORT:-none}"
[ -L "$work/tty" ] || fail "no serial line at $work/tty"
kill -0 "$SIM_PID" 2> /dev/null || fail "the simulator does not run"
pid=$SIM_PID
stop_simulator
! kill -0 "$pid" 2> /dev/null || fail "the simulator still runs after stop_simulator"
[ ! -e "$work/tty" ] || fail "the serial line's link is left behind"

# It cannot start: the start fails, with the simulator's reason, and leaves nothing running.
touch "$work/not-a-link"
if start_simulator "$simulator" "$work/not-a-link" "$work/sim.log" 0 > /dev/null 2> "$work/said"; then
  fail "a simulator started on a path that is a plain file"
fi
grep -q "not-a-link" "$work/said" || fail "the reason is not told: $(cat "$work/said")"
[ -z "${SIM_PID:-}" ] || fail "a failed start left SIM_PID $SIM_PID"

# Folders named with quotes, commas, semicolons, backslashes and more: the demo starts there as
# anywhere, and the program offers the simulator's serial line from the settings it reads.
run_dir=$(dirname "$simulator")
folders=(
  'demo "quoted"'
  'demo, with a comma'
  'demo; with a semicolon'
  'demo\with\backslashes'
  'all "of", them; \ here = #1 @x'
)
for name in "${folders[@]}"; do
  dir="$work/$name"
  pty="$dir/matrix-tty"
  prepare_workdir "$run_dir" "$dir"
  if ! start_simulator "$simulator" "$pty" "$dir/matrix-sim.log" 0 > /dev/null 2> "$work/said"; then
    fail "[$name] the simulator did not start: $(cat "$work/said")"
    continue
  fi
  prepare_demo_workdir "$dir" "$pty" "$SIM_PORT"
  expect_setting "$dir/UserData.ini" Port "$pty"
  expect_setting "$dir/AppConfig.ini" aboutCode plexunlocker
  map=$(run_widget_map "$widget_map" "$dir" offscreen 2> "$work/map.err") || fail "[$name] widget-map failed: $(cat "$work/map.err")"
  offered=$(awk -F '\t' '$1 == "combo" && $2 == "portList" { print $3; exit }' <<< "$map")
  [ "$offered" = "$pty" ] || fail "[$name] the program offers the serial port \"$offered\", not \"$pty\""
  stop_simulator
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "demo: $((4 + ${#folders[@]})) cases passed"
