# Sourced by the scripts: start_xvfb starts a virtual X server on a free
# display number and exports DISPLAY; stop_xvfb ends it. Callers install
# `trap stop_xvfb EXIT` so it stops whatever happens.

XVFB_PID=""

start_xvfb() {
  local fifo dir
  dir=$(mktemp -d)
  fifo="$dir/displayfd"
  mkfifo "$fifo"
  # -displayfd: the server picks a free display number and writes it back.
  # -noreset: without it the server resets each time its last client leaves,
  # and a client that connects during the reset is refused.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local num
  if ! read -r -t 60 num <"$fifo"; then
    echo "Xvfb did not start" >&2
    rm -rf "$dir"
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
