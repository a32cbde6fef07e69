#!/usr/bin/env bash
# Checks an exercise of the course (docs/course/): bash scripts/check-exercise.sh NN
# Builds what the exercise needs, draws its views headless with KelmiraLab and
# compares them with docs/course/reference/, or compares the answers in
# answers/ with the Lab's inspector. Exit status 0: done; 1: not yet; 2: the
# check could not run (the reason on standard error).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/course/python.sh"
run_course_python "check-exercise.sh: the checks need Python 3 with Pillow: bash scripts/install-deps.sh run installs them" \
  check_exercise.py "$@"
