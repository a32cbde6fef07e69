#!/usr/bin/env bash
# Checks that a change leaves Kelmira's GL calls and console as they were:
# builds REV (default: HEAD) in a scratch worktree, runs both programs under
# apitrace on their own Xvfb with the same key tour, and compares
#   - the first frame (start-up and one frame), call by call with all values;
#   - every later frame with the numbers masked (the animation's phase depends
#     on how many frames ran), consecutive equal frames counted once;
#   - standard output and standard error byte for byte.
# Needs apitrace (apt-get install apitrace apitrace-tracers). Optional second
# argument: a shader file to run both with (default: the shipped one).
# Usage: bash scripts/compare-gl-calls.sh [REV] [Kelmira.glsl]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-HEAD}
glsl=$(realpath "${2:-$root/assets/Kelmira.glsl}")
command -v apitrace >/dev/null || { echo "compare-gl-calls: apitrace is missing (apt-get install apitrace apitrace-tracers)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  if declare -F stop_xvfb >/dev/null; then stop_xvfb; fi
  git -C "$root" worktree remove --force "$work/old" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
git -C "$root" worktree add --detach "$work/old" "$rev" >/dev/null
cmake -S "$work/old" -B "$work/old/build" >/dev/null
cmake --build "$work/old/build" -j "$(nproc)" --target Kelmira >/dev/null
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target Kelmira >/dev/null

source "$root/scripts/xvfb.sh"

# trace NAME EXE: the key tour under apitrace, into $work/NAME/.
trace() {
  local out=$work/$1
  mkdir -p "$out/wd"
  cp "$glsl" "$out/wd/Kelmira.glsl"
  start_xvfb
  (cd "$out/wd" && exec apitrace trace --api gl -o "$out/k.trace" "$2") >"$out/stdout.txt" 2>"$out/stderr.txt" &
  local pid=$! window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kelmira Demo$' | head -n 1)
  xdotool windowfocus --sync "$window"
  # A fifth of a second between keys, so each key's state gets frames of its
  # own on both sides (this compares two runs; it asserts nothing on timing).
  xdotool key --delay 200 r w n n n c shift+m shift+m m Left Up Down Right s s r f shift+f n c w Escape
  # A program that crashes still has its trace compared; the status is said.
  wait "$pid" || echo "compare-gl-calls: $1 exited with status $?" >&2
  stop_xvfb
  apitrace dump --call-nos=no --arg-names=no "$out/k.trace" >"$out/dump.txt" 2>/dev/null
  grep -v '^apitrace' "$out/stderr.txt" >"$out/stderr-program.txt" || true
}
trace old "$work/old/build/app/Kelmira"
trace new "$root/build/app/Kelmira"

# frames.py DUMP FIRST REST: the first real frame as it is, the later ones masked.
cat >"$work/frames.py" <<'PY'
import re, sys
calls = []
for line in open(sys.argv[1], errors="replace"):
    line = line.rstrip("\n")
    if not line.strip() or line.startswith("//"):
        continue
    line = re.sub(r"0x[0-9a-f]{6,}", "P", line)  # addresses
    if line.startswith("glX") and "SwapBuffers" not in line:
        continue
    # The drawable is an X resource id: it depends on how many X clients
    # (xdotool's search among them) connected first, not on the program.
    line = re.sub(r"^(glXSwapBuffers\(P, )\d+\)", r"\1D)", line)
    calls.append(line)
frames = [[]]
for call in calls:
    frames[-1].append(call)
    if "SwapBuffers" in call:
        frames.append([])
# frames[0] is apitrace's own; frames[1] is start-up and the first frame.
open(sys.argv[2], "w").write("\n".join(frames[1]) + "\n")
masked = []
for frame in frames[2:]:
    # Every number of a matrix too: an entry that is exactly 0 or 1 in some
    # frames (the azimuth back at 0) would otherwise tell frames apart that
    # differ only in the numbers, and how many of them a key gets is timing.
    m = "\n".join(re.sub(r"\{[^}]*\}", lambda b: re.sub(r"-?\d+(\.\d+)?(e[-+]?\d+)?", "F", b.group(0)),
                          re.sub(r"-?\d+\.\d+(e[-+]?\d+)?", "F", c)) for c in frame)
    if not masked or masked[-1] != m:
        masked.append(m)
open(sys.argv[3], "w").write("\n-----\n".join(masked) + "\n")
PY
status=0
for side in old new; do
  python3 "$work/frames.py" "$work/$side/dump.txt" "$work/$side/first.txt" "$work/$side/rest.txt"
done
compare() {
  if cmp -s "$work/old/$1" "$work/new/$1"; then
    echo "same: $2"
  else
    echo "DIFFERENT: $2"
    diff "$work/old/$1" "$work/new/$1" | head -n 20
    status=1
  fi
}
compare first.txt "start-up and the first frame ($(wc -l <"$work/new/first.txt") GL calls)"
compare rest.txt "the later frames, numbers masked"
compare stdout.txt "standard output"
compare stderr-program.txt "standard error"
exit $status
