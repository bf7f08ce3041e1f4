# Sourced by the start command, the screenshot command and the desktop test (after workdir.sh):
# the simulated matrix switcher (matrix-sim) and the demo working directory the panel runs in
# beside it.

# Where the demo's simulator listens; the device's own default port.
MATRIX_SIM_ADDRESS=127.0.0.1
MATRIX_SIM_PORT=6800
# The alias the card of the simulator has in the demo's card list.
MATRIX_SIM_ALIAS=matrix-sim

# start_simulator SIM_PROGRAM PTY_PATH LOG [PORT]: starts matrix-sim in the background on
# 127.0.0.1:PORT (default 6800; 0 takes a free port) with its serial line at PTY_PATH, and waits
# until it serves both links. When PORT is taken it says so and takes a free port instead.
# Its lines go to standard output and to LOG. Sets SIM_PID, SIM_PORT and SIM_LOG; fails when the
# simulator cannot start (its reason is on standard error).
start_simulator() {
  local program=$1 pty=$2 log=$3 port=${4:-$MATRIX_SIM_PORT} errors
  errors=$(mktemp)
  local started=true
  if ! launch_simulator "$program" "$pty" "$log" "$port" "$errors"; then
    started=false
    if grep -q "cannot listen on" "$errors"; then
      echo "matrix-sim: $MATRIX_SIM_ADDRESS:$port is taken (another demo or another program listens" \
        "there); the simulator takes a free port instead, and the demo's card lists that port." >&2
      launch_simulator "$program" "$pty" "$log" 0 "$errors" && started=true
    fi
  fi
  cat "$errors" >&2
  rm -f "$errors"
  $started || return 1
  SIM_LOG=$log
  # shellcheck disable=SC2034 # for the caller
  SIM_PORT=$(sed -n "s/^matrix-sim: listening on TCP [0-9.]*:\([0-9]*\) .*/\1/p" "$log" | tail -n 1)
}

# launch_simulator SIM_PROGRAM PTY_PATH LOG PORT ERRORS: one attempt, its errors in the file
# ERRORS; true once the simulator serves its serial line (it opens the TCP listener first), false
# when it ended or stayed silent.
launch_simulator() {
  local program=$1 pty=$2 log=$3 port=$4 errors=$5
  : > "$log"
  "$program" --listen "$MATRIX_SIM_ADDRESS" --port "$port" --pty "$pty" > >(tee -a "$log") 2> "$errors" &
  SIM_PID=$!
  for _ in $(seq 100); do
    grep -q "^matrix-sim: serial line at" "$log" && return 0
    kill -0 "$SIM_PID" 2> /dev/null || break
    sleep 0.1
  done
  stop_simulator
  return 1
}

# simulator_said TEXT: waits up to 10 s for a line of the simulator that holds TEXT.
simulator_said() {
  local
  for _ in $(seq 100); do
    grep -qF -- "$1" "$SIM_LOG" && return 0
    sleep 0.1
  done
  return 1
}

# stop_simulator: ends the simulator started last, which removes its serial line's link.
stop_simulator() {
  if [ -n "${SIM_PID:-}" ]; then
    kill "$SIM_PID" 2> /dev/null || true
    wait "$SIM_PID" 2> /dev/null || true
    SIM_PID=
  fi
}

# prepare_demo_workdir WORK_DIR PTY_PATH PORT: the settings of a demo run beside the simulator.
# The card list holds the simulator's card only, as the simulator starts afresh on every run;
# the saved serial port is the simulator's serial line; the language is English unless one was
# chosen. Aliases, the matrix ID, the baud rate and the chosen language stay from run to run.
prepare_demo_workdir() {
  local work_dir=$1 pty=$2 port=$3
  write_card_file "$work_dir/ipmanager" "$MATRIX_SIM_ADDRESS" "$port" "$MATRIX_SIM_ALIAS"
  ini_set_general "$work_dir/UserData.ini" Port "$pty"
  ini_provide_general "$work_dir/AppConfig.ini" langType 2
}

# write_card_file FILE IP PORT ALIAS: a card list of one card, as the program writes it (compact
# JSON, members in the order the program's JSON writer puts them).
write_card_file() {
  local file=$1 ip=$2 port=$3 alias=$4
  printf '{"items":[{"alias":"%s","gateway":"%s","ip":"%s","mac":"","port":"%s","subnet":"255.255.255.0"}]}' \
    "$alias" "$ip" "$ip" "$port" > "$file"
}
