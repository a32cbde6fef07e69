#!/bin/sh
# The program with a shim preloaded into it alone, not into the X server and
# xdotool that its test starts too: KELMIRA_PRELOAD into KELMIRA_PRELOADED_EXE.
LD_PRELOAD=$KELMIRA_PRELOAD
export LD_PRELOAD
exec "$KELMIRA_PRELOADED_EXE" "$@"
