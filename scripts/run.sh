#!/usr/bin/env bash
# Builds and runs the demo. On a desktop it opens the window; where there is
# no display (or with --tour) it runs the program on its own Xvfb, takes it
# through a short tour with real key presses, saves a screenshot of each step
# in out/tour/ and prints the paths.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
appdir="$root/build/app"  # the build puts Kelmira.glsl next to the program

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--tour" ]; then
  cd "$appdir"
  exec ./Kelmira
fi

source scripts/xvfb.sh
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  stop_xvfb
}
trap cleanup EXIT
start_xvfb

shots="$root/out/tour"
rm -rf "$shots"
mkdir -p "$shots"
log="$root/out/console.txt"
(cd "$appdir" && exec ./Kelmira) >"$log" 2>&1 </dev/null &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kelmira Demo$' | head -n 1)
xdotool windowfocus --sync "$window"

step=0
# shot NAME [KEY...]: press the keys, let a few frames pass, save the window.
shot() {
  local name=$1
  shift
  if [ $# -gt 0 ]; then
    xdotool key --delay 40 "$@"
  fi
  sleep 0.5
  step=$((step + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$step" "$name")
  import -window "$window" "png:$file"
  echo "$file"
}

shot start
shot fill w
shot normals-and-edges n
shot normals-over-scene n
shot plain n
shot higher-resolution shift+m shift+m shift+m shift+m shift+m shift+m shift+m shift+m
shot other-view $(printf 'Left %.0s' $(seq 60)) $(printf 'Up %.0s' $(seq 30))
shot paused r
shot still-paused

xdotool key Escape
status=0
wait "$pid" || status=$?
pid=""
echo "Kelmira exited with status $status; console output in $log"
exit "$status"
