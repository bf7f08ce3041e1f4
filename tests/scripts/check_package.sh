#!/usr/bin/env bash
# The Debian package: built once from the build tree (CPack), its control fields (the version,
# Depends computed from the shared libraries), its file list, lintian without errors, an install and a removal by dpkg into
# a scratch root, and the programs unpacked into another (dpkg -x) and run from there: matrixctl and matrix-sim answer --help, and the panel
# runs offscreen for a second in its default working directory, which it prepares itself.
#
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build_dir=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed_files.sh"
source "$here/../../scripts/lib/package.sh"
work=$(mktemp -d)
panel_pid=
cleanup() {
  [ -z "$panel_pid" ] || kill "$panel_pid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$(build_package "$build_dir")
[ "$(dpkg-deb -f "$deb" Package)" = matrix-controller ] || fail "the package is not named matrix-controller"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',|' '\n\n' <<< "$depends" | awk '{ print $1 }')
for library in libc6 libstdc++6 libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libqt5serialport5; do
  grep -qxF "$library" <<< "$depended" || fail "Depends lacks $library: $depends"
done

listed=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)
same_list "packaged files" "$listed" "$(installed_files)" || failures=$((failures + 1))

# Installed and removed by dpkg itself, into a scratch root with a database of its own (its
# dependencies are not there, so they are not checked): nothing may be left behind.
target="$work/dpkg-root"
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
dpkg_in_target() { dpkg --root="$target" --force-depends --force-not-root --force-script-chrootless "$@"; }
if dpkg_in_target -i "$deb" > "$work/dpkg.log" 2>&1; then
  [ -x "$target/usr/bin/matrix-controller" ] || fail "dpkg -i left no program in the scratch root"
  dpkg_in_target -r matrix-controller >> "$work/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$work/dpkg.log")"
  left=$(cd "$target" && find . -path ./var -prune -o ! -type d -print)
  [ -z "$left" ] || fail "dpkg -r left files behind: $left"
else
  fail "dpkg -i failed: $(cat "$work/dpkg.log")"
fi

root="$work/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
export QT_QPA_PLATFORM=offscreen
# In a sanitizer build, leaks are the other suites' matter; here the programs only have to run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for program in matrixctl matrix-sim matrixd; do
  out=$("$bin/$program" --help) || fail "$program --help failed"
  grep -q "^Usage: " <<< "$out" || fail "$program --help shows no usage"
done
[ "$("$bin/matrix-controller" --version)" = "matrix-controller $version" ] || fail "the panel's version is not $version"

# The panel started as from the menu: no options, in a home of its own.
home="$work/home"
mkdir -p "$home"
workdir="$home/.local/share/matrix-controller"
(cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" "$bin/matrix-controller" > "$work/panel.log" 2>&1) &
panel_pid=$!
for _ in $(seq 1200); do
  [ -f "$workdir/AppConfig.ini" ] || ! kill -0 "$panel_pid" 2> /dev/null && break
  sleep 0.1
done
sleep 1
if kill -0 "$panel_pid" 2> /dev/null; then
  kill "$panel_pid"
  wait "$panel_pid" 2> /dev/null || true
  panel_pid=
else
  wait "$panel_pid" && status=0 || status=$?
  panel_pid=
  fail "the installed panel ended within a second (status $status): $(cat "$work/panel.log")"
fi
for name in Lang/zh_cn.qm Lang/zh_tw.qm resource.dll logo.png; do
  cmp -s "$workdir/$name" "$root/usr/share/matrix-controller/$name" || fail "the working directory lacks $name"
done
grep -q '^aboutCode=.' "$workdir/AppConfig.ini" || fail "the working directory has no default access code"

# Debian's own checks: no error (warnings are listed for a reader, not failed on).
if lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1; then
  cat "$work/lintian.log"
else
  fail "lintian reports errors: $(cat "$work/lintian.log")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): control fields, files and the unpacked programs passed"
