# Sourced by the install and package tests: what an installation holds, below its prefix.

# installed_files: every file of an installation, relative to the prefix, sorted.
installed_files() {
  local size
  {
    printf '%s\n' bin/matrix-controller bin/matrixctl bin/matrix-sim bin/matrixd \
      lib/systemd/system/matrixd.service lib/systemd/user/matrixd@.service \
      share/matrix-controller/Lang/zh_cn.qm share/matrix-controller/Lang/zh_tw.qm \
      share/matrix-controller/resource.dll share/matrix-controller/logo.png \
      share/matrix-controller/defaults/AppConfig.ini \
      share/applications/matrix-controller.desktop \
      share/metainfo/org.example.MatrixController.metainfo.xml \
      share/man/man1/matrix-controller.1.gz share/man/man1/matrixctl.1.gz share/man/man1/matrix-sim.1.gz \
      share/man/man1/matrixd.1.gz \
      share/doc/matrix-controller/copyright share/doc/matrix-controller/changelog.gz \
      share/bash-completion/completions/matrixctl
    for size in 16 22 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/matrix-controller.png"
    done
  } | LC_ALL=C sort
}

# files_below DIR: the files and links below DIR, relative to it, sorted.
files_below() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# same_list NAME GOT EXPECTED: says which entries differ; fails when any does.
same_list() {
  local name=$1 got=$2 expected=$3
  [ "$got" = "$expected" ] && return 0
  echo "FAIL: $name differs (< got, > expected):" >&2
  diff <(echo "$got") <(echo "$expected") | grep '^[<>]' >&2
  return 1
}
