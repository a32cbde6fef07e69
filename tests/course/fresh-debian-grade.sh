#!/usr/bin/env bash
# The commands of .github/workflows/grade-course.yml, run on a fresh Debian 12
# tree (debootstrap, as root) instead of the service's runner: install what
# grading needs with scripts/install-deps.sh, then grade a student's copy of
# the project with the teacher's checkout, in grade.sh's sandbox, and read
# the JUnit report. The tree is entered with bubblewrap rather than chroot:
# the kernel refuses a user namespace, which the sandbox needs, to a process
# in a chroot, as it allows one in the job's container (which shows the
# system's /proc whole, as this does).
#   bash tests/course/fresh-debian-grade.sh [TREE]
# TREE (default build-fresh/debian) is made once and kept: debootstrap takes a
# few minutes; each run then starts from a copy of it, so every run is fresh.
# Not part of scripts/test.sh (slow, and it needs root and the Debian mirror).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
base=${1:-$root/build-fresh/debian}
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian-grade.sh: debootstrap and bwrap need root" >&2; exit 2; }
command -v debootstrap >/dev/null || apt-get -o DPkg::Lock::Timeout=600 install -y -q debootstrap
command -v bwrap >/dev/null || apt-get -o DPkg::Lock::Timeout=600 install -y -q bubblewrap

if [ ! -e "$base/.complete" ]; then
  rm -rf "$base"
  mkdir -p "$base"
  debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian
  touch "$base/.complete"
fi

run=$(mktemp -d "$root/build-fresh/run-XXXXXX")
trap 'rm -rf "$run"' EXIT
cp -a "$base/." "$run/"
cp /etc/resolv.conf "$run/etc/resolv.conf"

# The teacher's checkout (the grader) and a student's push: the course's
# solution of 03 and wrong answers to 04.
mkdir -p "$run/work/grader" "$run/work/submission/student"
(cd "$root" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$run/work/grader")
(cd "$root" && git ls-files -z -co --exclude-standard | xargs -0 cp --parents -t "$run/work/submission/student")
(cd "$run/work/submission/student" && GIT_CEILING_DIRECTORIES="$run/work/submission" git apply "$root/docs/course/solutions/03-a-part-of-your-own.patch")
mkdir -p "$run/work/submission/student/answers"
printf '1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n' >"$run/work/submission/student/answers/04-the-view-matrix-by-hand.txt"

# The workflow's steps, as it runs them (sudo is not there as root).
bwrap --bind "$run" / --dev-bind /dev /dev --bind /proc /proc --ro-bind /sys /sys --perms 1777 --tmpfs /tmp --die-with-parent \
  /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root bash -euo pipefail -c '
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends git ca-certificates >/dev/null
  cd /work/grader
  bash scripts/install-deps.sh run >/dev/null
  status=0
  bash scripts/grade.sh --jobs 2 --junit /work/grades.xml --json /work/grades.json /work/submission/student || status=$?
  echo "grade.sh exit status: $status"
  [ "$status" -eq 0 ]
'
python3 - "$run/work/grades.xml" "$run/work/grades.json" <<'PY'
import json, sys
import xml.etree.ElementTree as ET
suite = ET.parse(sys.argv[1]).getroot()
cases = {c.get("name"): c for c in suite.iter("testcase")}
grades = {e["exercise"]: e["grade"] for e in json.load(open(sys.argv[2]))["submissions"][0]["exercises"]}
print("JUnit:", suite.get("tests"), "cases,", suite.get("failures"), "failures,", suite.get("errors"), "errors")
assert len(cases) == 7, cases
assert cases["student 03"].find("failure") is None and cases["student 04"].find("failure") is not None
assert grades["03"] == "done" and grades["04"] == "not done", grades
assert json.load(open(sys.argv[2]))["sandbox"] is True
print("fresh Debian 12: the workflow's commands grade as expected")
PY
