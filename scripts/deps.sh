#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#
#   scripts/deps.sh [--bench]   (--bench: also what the benchmarks compare against)
source "$(dirname "$0")/lib/errors.sh"
source "$(dirname "$0")/lib/help.sh"
answer_help "$0" "$@"

packages=(
  g++ cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev qttools5-dev qttools5-dev-tools
  fonts-noto-cjk            # draws the Chinese interfaces
  xvfb xauth xdotool x11-utils imagemagick  # a real X server for screenshots and end-to-end runs
  help2man man-db           # the manual pages, from each program's --help, and reading them
  desktop-file-utils appstream  # the install test validates the menu entry and the AppStream file
  dpkg-dev file             # the Debian package (dpkg-shlibdeps computes its Depends)
  lintian                   # the package test checks the package against Debian's rules
  libkf5dnssd-dev           # the service advertises its Videohub listener over mDNS
  libqt5websockets5-dev libboost-dev  # the web remote: WebSocket (QtWebSockets) and HTTP parsing (Boost.Beast)
  chromium chromium-driver python3-selenium  # the web remote's browser tests
  libqrencode-dev zbar-tools  # pairing: the page's address as a QR code, and reading it back in the tests
  python3                   # the documents' test reads the Markdown and the programs' --help
)
# The start-up benchmark's peer: another Qt serial-device window. Not needed to build or test.
case "${1:-}" in
  --bench) packages+=(cutecom) ;;
  "") ;;
  *) echo "usage: ${0##*/} [--bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
