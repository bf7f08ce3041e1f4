# Sourced by the package command and the package test: makes the Debian package of a build tree.

# build_package BUILD_DIR: runs CPack in BUILD_DIR (which must be built) and prints the path of
# the .deb it made; fails when CPack does.
build_package() {
  local build_dir=$1 out log
  out="$build_dir/package"
  rm -f "$out"/*.deb
  log=$(cd "$build_dir" && cpack --config CPackConfig.cmake 2>&1) || { echo "$log" >&2; return 1; }
  ls "$out"/*.deb
}
