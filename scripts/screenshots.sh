#!/usr/bin/env bash
# Takes the README's screenshots: runs the real program on a virtual X server beside the simulated
# matrix switcher, each run in a scratch working directory prepared as the demo prepares its own
# (the operator's settings are never touched), drives it with mouse and keyboard, and saves
# docs/screenshots/NAME.png:
#   main-en, main-zh_cn  the fresh window with the language menu open, in English and in Chinese;
#                        input 3 and outputs 9-16 with long names
#   connect              the serial link open: the device's state read, the console's frames
#   route                input 2 switched to outputs 1 and 5
#   wall                 a wall of 2 x 2 displays with gaps, fed by HDMI1
#   presets              the preset dialog after the wall was saved as a preset
#   console              a text command and a hex frame typed into the console and sent
#   cards                the card table after "Get" over the network link, with its menu open
#   card-setting         the card as the device reported it, in the net setting dialog
#
#   scripts/screenshots.sh   (no options; the web remote's pictures come from its browser test)
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"
cd "$(dirname "$0")/.."
root=$PWD
scripts/build.sh --target matrix-run widget-map
source scripts/lib/workdir.sh
source scripts/lib/demo.sh
source scripts/lib/xsession.sh
build_dir=$root/${MATRIX_BUILD_DIR:-build}
out_dir=$root/docs/screenshots
mkdir -p "$out_dir"
scratch=$(mktemp -d)

finish() {
  if [ -n "${PANEL_PID:-}" ] && kill -0 "$PANEL_PID" 2> /dev/null; then kill "$PANEL_PID"; fi
  stop_simulator
  stop_xserver
  rm -rf "$scratch"
}
trap finish EXIT

# A screen just larger than the window: the program centres the window, and the menus, which
# open at its right edge, fold back over it, so one picture of the window's area shows them.
start_xserver 800x760

# write_long_names FILE: names of 16 characters, the longest shown whole, for input 3 and outputs
# 9 to 16 (the boxes the pictures click keep their own names).
write_long_names() {
  {
    printf '[InputAlias]\n3=Main Stage Cam 3\n[OutputAlias]\n'
    for n in $(seq 9 16); do printf '%d=Meeting Room %03d\n' "$n" "$n"; done
  } > "$1"
}

# begin_session NAME LANGTYPE: the simulator and the program, in a fresh working directory with
# the stored language LANGTYPE.
begin_session() {
  local work=$scratch/$1
  prepare_workdir "$build_dir/run" "$work"
  ini_set_general "$work/AppConfig.ini" langType "$2"
  start_simulator "$build_dir/run/matrix-sim" "$work/matrix-tty" "$scratch/$1-sim.log" > /dev/null
  prepare_demo_workdir "$work" "$work/matrix-tty" "$SIM_PORT"
  write_long_names "$work/AliasConfig.ini"
  map_controls "$build_dir/tools/widget-map/widget-map" "$work"
  start_panel "$build_dir/run/matrix-controller" "$work" "$scratch/$1-panel.log"
}

# end_session: closes the window with its close button; the simulator stops.
end_session() {
  click_control button "" closeButton
  wait_panel_end 30
  PANEL_PID=
  stop_simulator
}

# save NAME [--pointer-stays]: the picture; the pointer first leaves the window, so that no
# control shows it hovering, unless it rests on an open menu.
save() {
  [ "${2-}" = --pointer-stays ] || xdotool mousemove 1 1
  sleep 0.5 # let the last paint finish
  shoot_window "$out_dir/$1.png"
  echo "saved docs/screenshots/$1.png"
}

# close_menus: Escape closes the open menus one by one. The pointer then passes over the window,
# so that the button that opened them no longer shows it hovering.
close_menus() {
  xdotool key Escape Escape
  sleep 0.3
  xdotool mousemove --window "$PANEL_WINDOW" 390 600
  sleep 0.2
}

# type_into KIND TEXT NAME WORDS: clicks the field and replaces its text by WORDS.
type_into() {
  click_control "$1" "$2" "$3"
  xdotool key ctrl+a
  type_text "$4"
}

begin_session en 2
open_language_menu
save main-en --pointer-stays
close_menus

click_control button Connect serialConnectButton
simulator_said "status query 83 answered"
save connect

for box in "Input 2" "Output 1" "Output 5"; do click_control button "$box"; done
click_control button Switch
simulator_said "route table:"
save route

click_control button HDMI1
for field in Row Column; do
  click_control combo 1 "$field"
  new_window
  pick_in_list 2
done
type_into edit "" "Row Gap" 10
type_into edit "" "Column Gap" 10
click_control button OK "" # the first "OK" on the map is the wall model's
simulator_said "video wall: 2 rows x 2 columns"
save wall

# The preset dialog takes the keyboard: Tab from its list reaches "Save as…", and the name
# question takes the typed name and Return.
click_control button "" aboutButton
new_window
choose_menu_entry "Presets…" ""
new_window
presets_window=$NEW_WINDOW_ID
xdotool key Tab space
new_window
xdotool key ctrl+a
type_text "Lobby"
xdotool key Return
sleep 0.3
save presets
# Without a window manager the keyboard does not come back to the dialog once the question is
# gone: give it back before Escape closes the dialog.
xdotool windowfocus --sync "$presets_window" key Escape
sleep 0.3

type_into edit "" Hex HWC
click_control button send
click_control button Hex
type_into edit "" Hex "C5 3A 03 12 00 00 14"
click_control button send
simulator_said "matrix group selected"
save console

click_control button Connect serialConnectButton # closes the serial link
click_control cell 0,0 cardTable
click_control button Connect netConnectButton
simulator_said "[tcp] client connected"
click_control button Get getButton
simulator_said "network card query answered"
click_control --right cell 0,1 cardTable
new_window
choose_menu_entry --hover "Set Alias"
save cards --pointer-stays
close_menus
click_control --double cell 0,1 cardTable
new_window
save card-setting
xdotool key Escape
end_session

begin_session zh_cn 0
open_language_menu
save main-zh_cn --pointer-stays
close_menus
end_session
