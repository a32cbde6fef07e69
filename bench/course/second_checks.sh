#!/usr/bin/env bash
# The time of a second check of each exercise (the builds warm, as a student
# checks again after an edit), median of 3, of this tree as it is (its
# difference pictures go to out/course/): bash bench/course/second_checks.sh [NN...]
# Beside it, KelmiraLab --check alone (no script, no build step) for the
# exercises it checks by itself.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exercises=("$@")
[ ${#exercises[@]} -eq 0 ] && exercises=(01 02 03 04 05 06 07)
source "$root/scripts/xvfb.sh"
start_xvfb
trap stop_xvfb EXIT
lab="$root/build/lab/KelmiraLab"
folder=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$folder"' EXIT
cp "$root/assets/Kelmira.glsl" "$folder/"

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f\n", b - a}'; }

printf '%-9s %-22s %-22s\n' exercise "check-exercise.sh (s)" "KelmiraLab --check (s)"
for nn in "${exercises[@]}"; do
  bash "$root/scripts/check-exercise.sh" "$nn" >/dev/null 2>&1  # the first: builds what it needs
  script=$(for _ in 1 2 3; do seconds bash "$root/scripts/check-exercise.sh" "$nn"; done | median)
  alone="-"
  case "$nn" in
    01|02|04|05|06)
      alone=$(for _ in 1 2 3; do (cd "$folder" && seconds "$lab" --check "$nn"); done | median) ;;
  esac
  printf '%-9s %-22s %-22s\n' "$nn" "$script" "$alone"
done
