# Sourced by the screenshot command and the desktop test: the real program driven on a virtual X
# server (Xvfb) with xdotool, as an operator drives it with mouse and keyboard, and pictures of it
# taken with ImageMagick. Controls are found through the map that widget-map prints (the build
# puts it in build/tools/widget-map/), so no position is written down here.

# start_xserver WIDTHxHEIGHT: a virtual X server of its own on a free display; sets DISPLAY and
# XSERVER_PID.
start_xserver() {
  local size=$1 display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$display_file" 2> /dev/null &
  XSERVER_PID=$!
  for _ in $(seq 100); do
    if [ -s "$display_file" ]; then
      DISPLAY=":$(cat "$display_file")"
      export DISPLAY
      rm -f "$display_file"
      return 0
    fi
    kill -0 "$XSERVER_PID" 2> /dev/null || break
    sleep 0.1
  done
  rm -f "$display_file"
  echo "Xvfb did not start" >&2
  return 1
}

stop_xserver() {
  if [ -n "${XSERVER_PID:-}" ]; then
    kill "$XSERVER_PID" 2> /dev/null || true
    wait "$XSERVER_PID" 2> /dev/null || true
    XSERVER_PID=
  fi
}

# map_controls WIDGET_MAP WORK_DIR: measures the window the program would show in WORK_DIR (with
# its settings, language and cards) and keeps the map in CONTROL_MAP. widget-map runs in a copy,
# since the program saves its files when it ends.
map_controls() {
  local copy work_dir=$2 status=0
  copy=$(mktemp -d)
  cp -a "$work_dir/." "$copy/"
  CONTROL_MAP=$(run_widget_map "$1" "$copy" xcb 2> "$copy.err") || status=$?
  if [ "$status" -ne 0 ] || [ -z "$CONTROL_MAP" ]; then
    echo "widget-map printed no map (exit status $status); it said:" >&2
    cat "$copy.err" >&2
    rm -rf "$copy" "$copy.err"
    return 1
  fi
  rm -rf "$copy" "$copy.err"
}

# run_widget_map WIDGET_MAP WORK_DIR PLATFORM: prints the map of the window the program shows in
# WORK_DIR on the Qt platform PLATFORM. A sanitizer build's widget-map runs without leak detection:
# it measures the window and ends, and the libraries its platform loads (GL, for one) leave
# allocations behind that are not the program's. The panel itself keeps leak detection.
run_widget_map() {
  local widget_map
  widget_map=$(realpath "$1")
  (cd "$2" && exec env QT_QPA_PLATFORM="$3" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$widget_map")
}

# control KIND TEXT [NAME]: "X Y" of the first control of that kind that showed TEXT when the map
# was made, and that has the object name NAME when one is given (an empty one included).
control() {
  local found
  found=$(KIND=$1 TEXT=$2 NAME=${3-} ANY_NAME=${3+no} awk -F '\t' '
    $1 == ENVIRON["KIND"] && $3 == ENVIRON["TEXT"] && (ENVIRON["ANY_NAME"] == "" || $2 == ENVIRON["NAME"]) {
      print $4, $5; exit }' <<< "$CONTROL_MAP")
  [ -n "$found" ] || { echo "no $1 \"$2\"${3+ named \"$3\"} on the map" >&2; return 1; }
  echo "$found"
}

# start_panel PROGRAM WORK_DIR LOG: starts the program in WORK_DIR on the X server and waits for
# its window; sets PANEL_PID, PANEL_WINDOW and PANEL_GEOMETRY (WIDTHxHEIGHT+X+Y).
start_panel() {
  local program work_dir=$2 log=$3
  program=$(realpath "$1")
  (cd "$work_dir" && exec env QT_QPA_PLATFORM=xcb "$program" > "$log" 2>&1) &
  PANEL_PID=$!
  PANEL_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --pid "$PANEL_PID" | head -n 1)
  [ -n "$PANEL_WINDOW" ] || { echo "the program showed no window" >&2; return 1; }
  KNOWN_WINDOWS=$PANEL_WINDOW
  sleep 0.5 # let the first paint finish
  window_geometry "$PANEL_WINDOW"
  PANEL_GEOMETRY="${WINDOW_WIDTH}x${WINDOW_HEIGHT}+${WINDOW_X}+${WINDOW_Y}"
}

# window_geometry ID: sets WINDOW_X, WINDOW_Y, WINDOW_WIDTH and WINDOW_HEIGHT to the window's
# place on the screen and size.
window_geometry() {
  local key value
  while IFS='=' read -r key value; do
    case $key in
      X) WINDOW_X=$value ;;
      Y) WINDOW_Y=$value ;;
      WIDTH) WINDOW_WIDTH=$value ;;
      HEIGHT) WINDOW_HEIGHT=$value ;;
    esac
  done < <(xdotool getwindowgeometry --shell "$1")
}

# wait_panel_end SECONDS: waits for the program to end; its exit code, or 124 when it did not.
wait_panel_end() {
  local
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$PANEL_PID" 2> /dev/null; then
      wait "$PANEL_PID"
      return
    fi
    sleep 0.1
  done
  return 124
}

# click_control [--right|--double] KIND TEXT [NAME]: moves the mouse to the control and clicks it.
click_control() {
  local click=(click 1)
  case "$1" in
    --right) click=(click 3); shift ;;
    --double) click=(click --repeat 2 --delay 100 1); shift ;;
  esac
  local at
  at=$(control "$@") || return 1
  # shellcheck disable=SC2086 # "X Y"
  xdotool mousemove --window "$PANEL_WINDOW" $at "${click[@]}"
  sleep 0.3
}

# new_window: waits for a window of the program that was not there before (a menu, a list, a
# dialog) and sets WINDOW_X, WINDOW_Y, WINDOW_WIDTH and WINDOW_HEIGHT to its geometry. A window
# that was hidden and is shown again counts as new.
new_window() {
  local id visible
  for _ in $(seq 50); do
    visible=$(xdotool search --onlyvisible --pid "$PANEL_PID" 2> /dev/null || true)
    KNOWN_WINDOWS=$(grep -xF "$visible" <<< "$KNOWN_WINDOWS" || true)
    for id in $visible; do
      if ! grep -qxF "$id" <<< "$KNOWN_WINDOWS"; then
        KNOWN_WINDOWS+=$'\n'"$id"
        NEW_WINDOW_ID=$id
        window_geometry "$id"
        sleep 0.2 # a dialog takes the keyboard focus once it is mapped
        return 0
      fi
    done
    sleep 0.1
  done
  echo "no new window appeared" >&2
  return 1
}

# point_and_click X Y [--hover]: moves the mouse to X Y on the screen as a hand does (a menu
# follows a movement, not a jump) and clicks there unless --hover is given.
point_and_click() {
  xdotool mousemove $(($1 - 10)) $(($2 - 2))
  sleep 0.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  if [ "${3-}" != --hover ]; then
    xdotool click 1
    sleep 0.3
  fi
}

# choose_list_entry INDEX COUNT: clicks entry INDEX (from 0) of the COUNT entries of equal height
# in the window that opened last (the list of a combo box, a context menu).
choose_list_entry() {
  point_and_click $((WINDOW_X + WINDOW_WIDTH / 2)) $((WINDOW_Y + (2 * $1 + 1) * WINDOW_HEIGHT / (2 * $2)))
}

# pick_in_list TEXT: in the list that opened last (of a combo box), picks the entry TEXT by
# typing it, as a keyboard user does, and Return.
pick_in_list() {
  type_text "$1"
  xdotool key Return
  sleep 0.3
}

# choose_menu_entry [--hover] TEXT [MENU_TITLE]: in the menu that opened last, clicks the entry
# TEXT (or only points at it, which opens a submenu). The entry is looked up in the menus titled
# MENU_TITLE; without one, in the untitled menus (the title bar's menu, the card menu).
choose_menu_entry() {
  local hover=
  if [ "$1" = --hover ]; then hover=--hover; shift; fi
  local at x y
  at=$(control menu "$1" "${2-}") || return 1
  read -r x y <<< "$at"
  point_and_click $((WINDOW_X + x)) $((WINDOW_Y + y)) $hover
}

# open_language_menu: opens the title bar's menu and in it the language menu, whatever the language
# shown (the menu is titled in it; only the language entries are never translated).
open_language_menu() {
  local title
  title=$(awk -F '\t' '$1 == "menu" && $3 == "English" { print $2; exit }' <<< "$CONTROL_MAP")
  click_control button "" aboutButton
  new_window || return 1
  choose_menu_entry --hover "$title" ""
  new_window
}

# type_text TEXT: types into the window that has the keyboard focus.
type_text() {
  xdotool type --delay 30 "$1"
}

# shoot_window FILE: a picture of the program's window as it is on screen, menus and dialogs
# opened over it included.
shoot_window() {
  local geometry=${PANEL_GEOMETRY%%+*} offset=${PANEL_GEOMETRY#*+}
  import -window root -crop "${geometry}+${offset}" +repage "$1"
}
