#!/usr/bin/env bash
# Takes the README's screenshots: runs the real program under a virtual X server, once in English
# and once in Simplified Chinese, each in a scratch working directory of its own (the operator's
# settings are never touched), and saves the window as docs/screenshots/main-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# A screen just larger than the window: the program centres the window, and the menus, which open
# at its right edge, fold back over it, so one picture of the window's area shows them.
screen_size=800x760

if [ -z "${MATRIX_SCREENSHOT_DISPLAY:-}" ]; then
  scripts/build.sh
  exec env MATRIX_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 ${screen_size}x24" "$root/scripts/screenshots.sh" "$@"
fi

source scripts/lib/workdir.sh
run_dir="$root/${MATRIX_BUILD_DIR:-build}/run"
out_dir="$root/docs/screenshots"
mkdir -p "$out_dir"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shoot NAME LANGTYPE: one start of the program with the stored language, the application menu
# and its language submenu opened, one picture of the window's area.
shoot() {
  local name=$1 lang_type=$2 work="$scratch/$1"
  prepare_workdir "$run_dir" "$work"
  sed -i "/^\[General\]/a langType=$lang_type" "$work/AppConfig.ini"
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$run_dir/matrix-controller" >"$work/log.txt" 2>&1) &
  local pid=$!
  local window menu
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  sleep 1 # let the first paint finish
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
  # The menu button sits left of the minimise (32 px) and close (48 px) buttons, 6 px in.
  xdotool mousemove --window "$window" $((win_w - 6 - 48 - 32 - 16)) 17 click 1
  sleep 1
  menu=$(xdotool search --onlyvisible --pid "$pid" | grep -vx "$window" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  # Hover "Language" to open the submenu: a menu takes a real movement, not a single jump.
  xdotool mousemove $((X + 30)) $((Y + 16))
  sleep 0.3
  xdotool mousemove $((X + 40)) $((Y + 18))
  sleep 1
  import -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$out_dir/main-$name.png"
  kill "$pid"
  wait "$pid" || true
  echo "saved docs/screenshots/main-$name.png"
}

shoot en 2
shoot zh_cn 0
