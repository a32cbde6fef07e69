#!/usr/bin/env bash
# Installs the Debian 12 packages Kelmira needs to build, run and test, with
# apt-get, when any of them is missing. Safe to run again: it installs nothing
# when everything is there.
set -euo pipefail

packages=(
  # build
  cmake make g++ libglfw3-dev libglew-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  # KelmiraLab: Dear ImGui (with its GLFW and OpenGL 3 backends) and stb_image_write
  pkg-config libimgui-dev libstb-dev
  # OpenGL in software (Mesa llvmpipe) on a virtual X display
  libgl1-mesa-dri libglx-mesa0 xvfb xauth
  # real key events, window queries and screenshots
  xdotool x11-utils imagemagick
  # the fuzzer (clang's libFuzzer) and the end-to-end tests
  clang libclang-rt-14-dev python3 python3-pil
  # Wayland: weston's headless compositor, EGL from Mesa, and the libraries of
  # GLFW's Wayland build (scripts/wayland-glfw.sh unpacks it, not installed)
  weston libegl-mesa0 libegl1 libwayland-egl1 libwayland-cursor0 libxkbcommon0
  # a GL 2.1 first window for the core profile fallback test (OSMesa)
  libosmesa6
  # web: the browser page (scripts/web.sh) and its tests, Emscripten and headless Chromium
  emscripten chromium-headless-shell
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
