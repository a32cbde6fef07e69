#!/usr/bin/env bash
# Installs the Debian 12 packages Kelmira needs, with apt-get, when any of
# them is missing. Safe to run again: it installs nothing when everything is
# there.
#   bash scripts/install-deps.sh run   what building and running the two programs, the tour and the course's checks need
#   bash scripts/install-deps.sh test  that, and what the tests, benchmarks and fuzzer need (the default),
#                                      with the web and windows groups
#   bash scripts/install-deps.sh web   what the browser page (scripts/web.sh) and its tests need
#   bash scripts/install-deps.sh windows  what the Windows build (scripts/windows.sh) and its tests need
set -euo pipefail

# Building Kelmira and KelmiraLab, running them, and the run command's tour.
run_packages=(
  cmake make g++ libglfw3-dev libglew-dev libgl-dev
  # KelmiraLab: Dear ImGui (with its GLFW and OpenGL 3 backends) and stb_image_write
  pkg-config libimgui-dev libstb-dev
  # OpenGL in software (Mesa llvmpipe) on a virtual X display
  libgl1-mesa-dri libglx-mesa0 xvfb xauth
  # the tour's key presses and screenshots
  xdotool imagemagick
  # the course's checks (scripts/check-exercise.sh): Python with Pillow; GNU
  # patch for a solution whose context the table's new rows moved; git, whose
  # history gives a check the course's start files
  python3 python3-pil patch git
  # grading a class (scripts/grade.sh): each submission's code in a sandbox
  bubblewrap
)
# Only the tests and benchmarks.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  # window queries
  x11-utils
  # the fuzzer (clang's libFuzzer); the end-to-end tests' Python is the run group's
  clang libclang-rt-14-dev
  # Wayland: weston's headless compositor, EGL from Mesa, and the libraries of
  # GLFW's Wayland build (scripts/wayland-glfw.sh unpacks it, not installed)
  weston libegl-mesa0 libegl1 libwayland-egl1 libwayland-cursor0 libxkbcommon0
  # a GL 2.1 first window for the core profile fallback test (OSMesa)
  libosmesa6
  # the course's tests build the Lab from many copies of one tree: a compiler cache
  ccache
)
# The browser page (scripts/web.sh) and its tests: Emscripten and headless
# Chromium, and the tests' Python with Pillow; Node.js and npm for the
# page's editor, unless a Node.js with its own npm is installed already;
# stb's headers for the course's check engine, built for the page too.
web_packages=(emscripten chromium-headless-shell python3 python3-pil libstb-dev)
if ! command -v npm >/dev/null 2>&1; then
  web_packages+=(nodejs npm)
fi
# The Windows build (scripts/windows.sh): MinGW-w64 with posix threads, Wine,
# and what apt-get source needs to unpack Debian's source packages.
windows_packages=(cmake make pkg-config g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 dpkg-dev xz-utils zip)

case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${windows_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  *)
    echo "usage: bash scripts/install-deps.sh [run|test|web|windows]" >&2
    exit 2
    ;;
esac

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
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" </dev/null
