# Sourced by the scripts: start_xvfb starts a virtual X server on a free
# display number and exports DISPLAY; stop_xvfb ends it. Callers install
# `trap stop_xvfb EXIT` so it stops whatever happens. The server is started
# by scripts/xvfb.py, as the Python tests and scripts start theirs.

XVFB_PID=""
XVFB_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

start_xvfb() {
  local fifo dir num
  dir=$(mktemp -d)
  fifo="$dir/display"
  mkfifo "$fifo"
  python3 "$XVFB_SCRIPTS/xvfb.py" >"$fifo" </dev/null &
  XVFB_PID=$!
  if ! read -r -t 60 num <"$fifo" || [ -z "$num" ]; then
    echo "Xvfb did not start" >&2
    rm -rf "$dir"
    stop_xvfb
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$num"
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
