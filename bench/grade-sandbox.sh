#!/usr/bin/env bash
# What the grading sandbox costs: N submissions (default 10), each with every
# solution but 02's and C++ files of its own, graded on two cores (taskset -c 0,1, --jobs 2) with the
# sandbox and with --trust (without it), each from its own warm work folder
# (a first run of each warms it), then ROUNDS runs of each in turns, in one
# run of this script. Prints each run's wall time, the medians and their ratio.
#   bash bench/grade-sandbox.sh [N] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10}
rounds=${2:-3}
class=$(mktemp -d /tmp/kelmira-class-XXXXXX)
chmod 711 "$class"
trap 'rm -rf "$class"' EXIT
files=$(cd "$root" && git ls-files -co --exclude-standard | grep -v '^docs/course/solutions/')
seeds="$class/seeds.txt"
for i in $(seq -w 1 "$count"); do
  s="$class/students/student-$i"
  mkdir -p "$s"
  (cd "$root" && echo "$files" | tr '\n' '\0' | xargs -0 cp --parents -t "$s")
  for n in 01 03 04 05 06 07; do
    (cd "$s" && GIT_CEILING_DIRECTORIES="$class" git apply "$root"/docs/course/solutions/$n-*.patch)
  done
  # Each student's C++ their own, as in a class: each check compiles it.
  for f in scene/SceneParts.cpp scene/FloorSurfaceGeometry.cpp scene/FloorSurfaceGeometry.h; do
    echo "// student $i" >>"$s/$f"
  done
  echo "student-$i 0" >>"$seeds"  # the solutions' answers are for the page's questions
done
# grade MODE [OPTIONS]: one run; prints its seconds.
grade() {
  local mode=$1 start end
  shift
  start=$(date +%s.%N)
  taskset -c 0,1 bash "$root/scripts/grade.sh" --jobs 2 --seeds "$seeds" --work "$class/work-$mode" \
    --json "$class/grades-$mode.json" "$@" "$class"/students/student-* >"$class/table-$mode.txt" 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "warm-up: sandbox $(grade sandbox) s, without $(grade trust --trust) s"
with=() without=()
for round in $(seq "$rounds"); do
  with+=("$(grade sandbox)")
  without+=("$(grade trust --trust)")
  echo "round $round: sandbox ${with[-1]} s, without ${without[-1]} s"
done
a=$(printf '%s\n' "${with[@]}" | median)
b=$(printf '%s\n' "${without[@]}" | median)
echo "median: sandbox $a s, without $b s, ratio $(echo "scale=3; $a / $b" | bc)"
for mode in sandbox trust; do
  echo "checks done ($mode): $(grep -c '"grade": "done"' "$class/grades-$mode.json")"
done
