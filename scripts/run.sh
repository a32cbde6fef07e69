#!/usr/bin/env bash
# Builds and runs the demo. On a desktop it opens the window; where there is
# no display (or with --tour) it runs the program on its own Xvfb, takes it
# through a short tour with real key presses, saves a screenshot of each step
# in out/tour/ (in place of the last tour once every one is taken) and prints
# the paths. It installs and builds only what that
# needs: the two programs (Kelmira and KelmiraLab), not the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target programs >/dev/null
appdir="$root/build/app"  # its Kelmira.glsl is a link to assets/Kelmira.glsl

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--tour" ]; then
  cd "$appdir"
  exec ./Kelmira
fi

source scripts/xvfb.sh
# The tour and the console output are written into temporary names in out/
# and renamed into place when whole: the console whenever the program has
# stopped, the tour's folder only when every picture is taken (a tour that
# fails half-way leaves the last whole one as it was).
shots="$root/out/tour"
log="$root/out/console.txt"
mkdir -p "$root/out"
stage=$(mktemp -d "$root/out/.tour.XXXXXX")
log_part=$(mktemp "$root/out/.console.txt.XXXXXX")
work=$(mktemp -d)
# mktemp makes them private; out/ gets the modes mkdir and > would give.
chmod "$(printf '%o' $((0777 & ~0$(umask))))" "$stage"
chmod "$(printf '%o' $((0666 & ~0$(umask))))" "$log_part"
pid=""
# keep_log: the console output so far into out/console.txt (once the program has stopped).
keep_log() {
  if [ -n "$log_part" ]; then
    mv -f "$log_part" "$log"
    log_part=""
  fi
}
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  keep_log
  stop_xvfb
  rm -rf "$work"
  [ -z "$stage" ] || rm -rf "$stage"
}
trap cleanup EXIT
start_xvfb

(cd "$appdir" && exec ./Kelmira) >"$log_part" 2>&1 </dev/null &
pid=$!

# Every wait below polls for what it needs and gives up after this many seconds,
# which a working program never comes near, however busy the machine.
deadline=60

# check_alive: when the program has ended, says so with its status and where its console output is.
check_alive() {
  if ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    pid=""
    keep_log
    echo "Kelmira stopped during the tour with status $status; console output in $log" >&2
    exit 1
  fi
}

# waiting WHAT SINCE: one more poll for WHAT, or a message once the deadline since SINCE has passed.
waiting() {
  check_alive
  if [ $((SECONDS - $2)) -ge "$deadline" ]; then
    echo "gave up waiting for $1 after $deadline s; console output in $log" >&2
    exit 1
  fi
  sleep 0.02  # lets the program run between polls
}

begin=$SECONDS
until window=$(xdotool search --onlyvisible --name '^Kelmira Demo$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do
  waiting "the window" "$begin"
done
timeout "$deadline" xdotool windowfocus --sync "$window" || check_alive

# grab FORMAT:FILE: the window's pixels (raw rgb: gives equal files for equal pictures).
grab() {
  # import asks for a mouse click when the window has gone: never let it wait.
  if ! timeout "$deadline" import -window "$window" "$1" 2>/dev/null; then
    check_alive
    echo "could not take a picture of the window" >&2
    exit 1
  fi
}

# new_pictures N: waits until the window has shown N pictures after the one it
# shows now. The animation runs, so it always moves on; the second new picture
# is drawn after the program has handled every key sent before this call.
new_pictures() {
  local n=$1 begin=$SECONDS
  grab "rgb:$work/last"
  while [ "$n" -gt 0 ]; do
    grab "rgb:$work/now"
    if cmp -s "$work/last" "$work/now"; then
      waiting "a new picture" "$begin"
    else
      mv "$work/now" "$work/last"
      n=$((n - 1))
    fi
  done
}

# still_picture: waits until two pictures in a row are the same (the animation is paused).
still_picture() {
  local begin=$SECONDS
  grab "rgb:$work/last"
  while grab "rgb:$work/now" && ! cmp -s "$work/last" "$work/now"; do
    mv "$work/now" "$work/last"
    waiting "a still picture" "$begin"
  done
}

step=0
# shot NAME WAIT [KEY...]: press the keys, wait (moving: for two new pictures; still: for a
# still picture), save the window.
shot() {
  local name=$1 wait=$2
  shift 2
  if [ $# -gt 0 ]; then
    xdotool key "$@"
  fi
  case $wait in
    moving) new_pictures 2 ;;
    still) still_picture ;;
  esac
  step=$((step + 1))
  local file
  file=$(printf '%02d-%s.png' "$step" "$name")
  grab "png:$stage/$file"
  taken+=("$shots/$file")
}
taken=()  # the pictures' paths once in place, printed when they are

shot start moving
shot fill moving w
shot normals-and-edges moving n
shot normals-over-scene moving n
shot plain moving n
shot higher-resolution moving shift+m shift+m shift+m shift+m shift+m shift+m shift+m shift+m
shot other-view moving $(printf 'Left %.0s' $(seq 60)) $(printf 'Up %.0s' $(seq 30))
shot paused still r
shot still-paused still

check_alive
xdotool key Escape
status=0
wait "$pid" || status=$?
pid=""
keep_log
# The whole tour in place of the last one.
old=""
if [ -e "$shots" ]; then
  old=$(mktemp -d "$root/out/.tour.old.XXXXXX")
  mv "$shots" "$old/tour"
fi
mv "$stage" "$shots"
stage=""
[ -z "$old" ] || rm -rf "$old"
printf '%s\n' "${taken[@]}"
echo "Kelmira exited with status $status; console output in $log"
exit "$status"
