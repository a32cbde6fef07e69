#!/usr/bin/env bash
# Unpacks Debian's Wayland build of GLFW (libglfw3-wayland, the version of the
# installed libglfw3) into DIR without installing it: the package conflicts
# with libglfw3, which the build links. DIR/lib then holds libglfw.so.3, for
# LD_LIBRARY_PATH. Nothing is fetched when DIR/lib is there already.
#   bash scripts/wayland-glfw.sh DIR
set -euo pipefail
dest=$(mkdir -p "$1" && cd "$1" && pwd)
if [ -e "$dest/lib/libglfw.so.3" ]; then
  exit 0
fi
version=$(dpkg-query -W -f='${Version}' libglfw3)
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt-get download writes into the working directory.
fetch() {
  (cd "$work" && apt-get download -q "$@" >"$work/log" 2>&1)
}
# The installed version first; the archive's current one if that is gone; a
# stale package list gets one update.
if ! fetch "libglfw3-wayland=$version" && ! fetch libglfw3-wayland; then
  "${sudo[@]}" apt-get update -q >/dev/null
  if ! fetch "libglfw3-wayland=$version" && ! fetch libglfw3-wayland; then
    cat "$work/log" >&2
    exit 1
  fi
fi
dpkg-deb -x "$work"/libglfw3-wayland_*.deb "$dest/deb"
lib=$(find "$dest/deb" -name libglfw.so.3 -print -quit)
[ -n "$lib" ] || { echo "no libglfw.so.3 in libglfw3-wayland" >&2; exit 1; }
ln -sfn "$(dirname "$lib")" "$dest/lib"
echo "Wayland GLFW: $(basename "$work"/libglfw3-wayland_*.deb) in $dest/lib"
