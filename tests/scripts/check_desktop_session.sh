#!/usr/bin/env bash
# The panel as an operator uses it: the built program on a virtual X server of its own, in a
# scratch working directory prepared as the demo prepares its own, beside matrix-sim. It is driven
# with real mouse clicks and key strokes (xdotool) and closed with its own close button; then the
# simulator must have seen what was sent, the files on disk must hold what was set, and a picture
# of the window must show the window.
#
#   check_desktop_session.sh MATRIX_CONTROLLER MATRIX_SIM WIDGET_MAP
#
# The picture and the logs are kept in ./desktop_session/ (beside the test, in the build tree).
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/errors.sh"
source "$root/scripts/lib/workdir.sh"
source "$root/scripts/lib/demo.sh"
source "$root/scripts/lib/xsession.sh"

program=$1 simulator=$2 widget_map=$3
for tool in Xvfb xdotool import identify; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing; scripts/deps.sh installs it" >&2; exit 1; }
done

artefacts=$PWD/desktop_session
rm -rf "$artefacts"
mkdir -p "$artefacts"
scratch=$(mktemp -d)
work=$scratch/work
pty=$scratch/matrix-tty

finish() {
  if [ -n "${PANEL_PID:-}" ] && kill -0 "$PANEL_PID" 2> /dev/null; then kill "$PANEL_PID"; fi
  stop_simulator
  stop_xserver
  rm -rf "$scratch"
}
trap finish EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# expect_line FILE LINE: FILE holds LINE as a whole line.
expect_line() {
  grep -qxF -- "$2" "$1" || fail "$(basename "$1") lacks the line \"$2\"; it holds:"$'\n'"$(cat "$1")"
}
# step TEXT: what the operator does next, for the log.
step() { echo "--- $*"; }
# give_up TEXT: a step that later steps build on went wrong.
give_up() {
  fail "$*"
  echo "the program's log:" >&2
  cat "$artefacts/panel.log" >&2 || true
  exit 1
}

start_xserver 1024x768
prepare_workdir "$(dirname "$program")" "$work"
start_simulator "$simulator" "$pty" "$artefacts/matrix-sim.log" 0 || give_up "matrix-sim did not start"
prepare_demo_workdir "$work" "$pty" "$SIM_PORT"
map_controls "$widget_map" "$work"
start_panel "$program" "$work" "$artefacts/panel.log" || give_up "no window"
[ "${PANEL_GEOMETRY%%+*}" = 780x730 ] || fail "the window is ${PANEL_GEOMETRY%%+*}, not 780x730"

step "serial link at 115200 baud to the simulator's pseudo-terminal"
click_control combo 9600 baudList
new_window || give_up "the baud list did not open"
choose_list_entry 1 2
click_control button Connect serialConnectButton
simulator_said "[serial] status query 83 answered" || give_up "the status queries did not reach the simulator"

step "route input 2 to outputs 1 and 5"
for box in "Input 2" "Output 1" "Output 5"; do click_control button "$box"; done
click_control button Switch
simulator_said "[serial] route table: outputs 1, 5 now show input 2" || fail "the simulator saw no route"
click_control button Connect serialConnectButton # the serial link closes again

step "rename output 3 through its context menu"
click_control --right button "Output 3"
new_window || give_up "the output's context menu did not open"
choose_list_entry 0 1
new_window || give_up "the alias dialog did not open"
xdotool key ctrl+a
type_text "Lobby 大厅"
xdotool key Return

step "network link to the listed card, and read the card back"
click_control cell 0,0 cardTable # its check mark
click_control button Connect netConnectButton
simulator_said "[tcp] client connected" || give_up "no network link to the simulator"
click_control button Get getButton
simulator_said "[tcp] network card query answered" || fail "the card query did not reach the simulator"

step "name the card through the table's context menu"
click_control --right cell 0,1 cardTable
new_window || give_up "the card menu did not open"
choose_menu_entry "Set Alias"
new_window || give_up "the card alias dialog did not open"
xdotool key ctrl+a
type_text "Studio A"
xdotool key Return

step "switch to Simplified Chinese in the title bar's menu"
open_language_menu || give_up "the language menu did not open"
choose_menu_entry 简体中文 Language
sleep 0.5 # the texts change at once; let the window repaint

step "picture of the window"
shoot_window "$artefacts/window.png"
size=$(identify -format '%wx%h' "$artefacts/window.png")
colours=$(identify -format '%k' "$artefacts/window.png")
[ "$size" = 780x730 ] || fail "the picture is $size, not 780x730"
# A blank or unpainted window has a handful of colours; the styled panels with their texts
# (anti-aliased) have hundreds.
[ "$colours" -ge 100 ] || fail "the picture has only $colours colours: is the window painted?"

step "close the window with its own close button"
click_control button "" closeButton
wait_panel_end 30 && ended=0 || ended=$?
PANEL_PID=
[ "$ended" -eq 0 ] || give_up "the program did not end with 0 after its close button (got $ended)"

step "files on disk"
expect_line "$work/UserData.ini" "Port=$pty"
expect_line "$work/UserData.ini" "Baud=115200"
expect_line "$work/AppConfig.ini" "langType=0"
expect_line "$work/AliasConfig.ini" "3=Lobby 大厅"
expect_line "$work/AliasConfig.ini" "1=" # an unnamed port keeps its key, empty
if grep -q "通道" "$work/AliasConfig.ini"; then fail "AliasConfig.ini holds a default text in place of no name"; fi
# The card as the simulator reported it ("Get"), with the name given afterwards.
card=$(sed -n 's/^matrix-sim: network card address \([0-9.]*\), port \([0-9]*\), mask \([0-9.]*\), gateway \([0-9.]*\), MAC \([0-9A-F:]*\)$/\1 \2 \3 \4 \5/p' "$SIM_LOG")
read -r ip port mask gateway mac <<< "$card"
expected_cards=$(printf '{"items":[{"alias":"Studio A","gateway":"%s","ip":"%s","mac":"%s","port":"%s","subnet":"%s"}]}' \
  "$gateway" "$ip" "$mac" "$port" "$mask")
[ "$(cat "$work/ipmanager")" = "$expected_cards" ] ||
  fail "the card file holds"$'\n'"$(cat "$work/ipmanager")"$'\n'"expected"$'\n'"$expected_cards"

cp "$work"/*.ini "$work/ipmanager" "$artefacts/"
if [ "$failures" -ne 0 ]; then
  echo "$failures failed; the picture and logs are in $artefacts" >&2
  exit 1
fi
echo "desktop session: window, route, names, language and files as set"
