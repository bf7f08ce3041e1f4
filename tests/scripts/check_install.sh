#!/usr/bin/env bash
# cmake --install into a scratch prefix: exactly the expected files, a menu entry and an AppStream
# file that pass their validators (each skipped, saying so, only when its tool is absent), icons
# of the size their folder names, manual pages, the one version in every program, and bash
# completion of matrixctl drawn from the installed program.
#
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build_dir=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
same_list "installed files" "$(files_below "$prefix")" "$(installed_files)" || failures=$((failures + 1))

desktop="$prefix/share/applications/matrix-controller.desktop"
if command -v desktop-file-validate > /dev/null; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
else
  echo "SKIP: desktop-file-validate is not installed (desktop-file-utils): the menu entry is not validated"
fi
metainfo="$prefix/share/metainfo/org.example.MatrixController.metainfo.xml"
if command -v appstreamcli > /dev/null; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
else
  echo "SKIP: appstreamcli is not installed (appstream): the AppStream file is not validated"
fi
grep -qx 'Exec=matrix-controller' "$desktop" || fail "the menu entry does not start matrix-controller"
# The units start the program this installation holds, wherever its prefix is.
for unit in system/matrixd.service user/matrixd@.service; do
  grep -q "^ExecStart=$prefix/bin/matrixd " "$prefix/lib/systemd/$unit" ||
    fail "$unit does not start $prefix/bin/matrixd: $(grep ExecStart= "$prefix/lib/systemd/$unit")"
done
grep -qx 'Icon=matrix-controller' "$desktop" || fail "the menu entry does not name the icon"

for png in "$prefix"/share/icons/hicolor/*/apps/matrix-controller.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file -b "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not a PNG of $size: $(file -b "$png")"
done

export QT_QPA_PLATFORM=offscreen
# In a sanitizer build, leaks are the other suites' matter; here the programs only have to run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for program in matrix-controller matrixctl matrix-sim matrixd; do
  got=$("$prefix/bin/$program" --version) || fail "$program --version failed"
  [ "$got" = "$program $version" ] || fail "$program --version says \"$got\", not \"$program $version\""
  page="$prefix/share/man/man1/$program.1.gz"
  text=$(MANWIDTH=100 man -l "$page" 2> "$work/man.err") || fail "man cannot show $page"
  [ ! -s "$work/man.err" ] || fail "man warns on $page: $(cat "$work/man.err")"
  grep -q "^NAME" <<< "$text" && grep -q "$program - " <<< "$text" || fail "$page has no NAME line for $program"
  grep -qF -- "$version" <<< "$text" || fail "$page does not name version $version"
done
man_options() { MANWIDTH=200 man -l "$prefix/share/man/man1/$1.1.gz" 2> /dev/null; }
grep -qF -- '--workdir DIR' <<< "$(man_options matrix-controller)" || fail "matrix-controller.1 lacks --workdir"
grep -qF -- 'matrixctl ports' <<< "$(man_options matrixctl)" || fail "matrixctl.1 lacks ports"
# Headings keep the words they quote; each example is a paragraph of its own; a command stands
# over its description.
grep -qF -- 'Link (exactly one; "preset list" and "preset delete" need none):' <<< "$(man_options matrixctl)" ||
  fail "matrixctl.1 garbles the link heading"
examples=$(man_options matrixctl | sed -n '/^EXAMPLES/,/^SEE ALSO/p')
[ "$(grep -c 'matrixctl ' <<< "$examples")" -ge 5 ] || fail "matrixctl.1 runs its examples together: $examples"
! grep -q 'matrixctl .*matrixctl ' <<< "$examples" || fail "matrixctl.1 runs its examples together: $examples"
grep -qE '^ +route IN OUT\.\.\.$' <<< "$(man_options matrixctl)" || fail "matrixctl.1 runs a command into its description"
for doc in copyright changelog.gz; do
  [ -s "$prefix/share/doc/matrix-controller/$doc" ] || fail "no $doc in share/doc/matrix-controller"
done

# completes LINE EXPECTED: exactly the words bash completion offers for the last word of LINE.
by_id="$work/by-id"
mkdir "$by_id"
ln -s /dev/null "$by_id/usb-Maker_Adapter_A1-if00-port0"
completion() {
  PATH="$prefix/bin:$PATH" MATRIX_SERIAL_BY_ID_DIR="$by_id" bash -c '
    source "$1"
    read -r -a COMP_WORDS <<< "$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _matrixctl
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' _ "$prefix/share/bash-completion/completions/matrixctl" "$1"
}
completes() {
  local line=$1 expected=$2 got
  got=$(completion "$line")
  [ "$got" = "$expected" ] || fail "completion of \"$line\": got [$got], expected [$expected]"
}
# offers LINE WORD: WORD is among what the completion of LINE offers (the machine's own serial
# ports come as well).
offers() {
  grep -qxF -- "$2" <<< "$(completion "$1")" || fail "completion of \"$1\" lacks $2: $(completion "$1")"
}
completes "matrixctl ro" $'route\nroute-all'
completes "matrixctl --tcp 10.0.0.2 input " $'dp\nhdmi1\nhdmi2\nhdmi3\nhdmi4'
completes "matrixctl --tcp 10.0.0.2 netcard " $'get\nreset\nset'
completes "matrixctl --tcp 10.0.0.2 route 1 2 -- addr" "address"
completes "matrixctl --baud " $'115200\n9600'
completes "matrixctl --ver" $'--verbose\n--version'
offers "matrixctl --serial " "$by_id/usb-Maker_Adapter_A1-if00-port0"
offers "matrixctl --serial $by_id/usb-M" "$by_id/usb-Maker_Adapter_A1-if00-port0"
completes "matrixctl --serial /dev/ttyUSB0 wall " ""

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "install tree: files, validators, icons, manual pages, versions and completion passed"
