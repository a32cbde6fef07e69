#!/usr/bin/env bash
# How long scripts/grade.sh takes over a class: N submissions (default 30), a
# third with every solution but 02's, a third with 02's alone, a third
# unchanged, graded on two cores (taskset -c 0,1, --jobs 2) from a cold
# work folder and then again from the warm one.
#   bash bench/grade-class.sh [N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-30}
class=$(mktemp -d /tmp/kelmira-class-XXXXXX)
trap 'rm -rf "$class"' EXIT
files=$(cd "$root" && git ls-files -co --exclude-standard | grep -v '^docs/course/solutions/')
for i in $(seq -w 1 "$count"); do
  s="$class/student-$i"
  mkdir -p "$s"
  (cd "$root" && echo "$files" | tr '\n' '\0' | xargs -0 cp --parents -t "$s")
  case $((10#$i % 3)) in
    0) for n in 01 03 04 05 06 07; do
         (cd "$s" && GIT_CEILING_DIRECTORIES="$class" git apply "$root"/docs/course/solutions/$n-*.patch)
       done ;;
    1) (cd "$s" && GIT_CEILING_DIRECTORIES="$class" git apply "$root"/docs/course/solutions/02-*.patch) ;;
  esac
done
for run in cold warm; do
  start=$(date +%s.%N)
  taskset -c 0,1 bash "$root/scripts/grade.sh" --jobs 2 --work "$class/work" --json "$class/grades-$run.json" \
    "$class"/student-* >"$class/table-$run.txt"
  end=$(date +%s.%N)
  echo "$run: $count submissions graded in $(echo "$end - $start" | bc) s on 2 cores"
done
grep -c '"grade": "done"' "$class/grades-warm.json" | sed 's/^/checks done: /'
