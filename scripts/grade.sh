#!/usr/bin/env bash
# Grades a class: bash scripts/grade.sh [--jobs N] [--json FILE] [--junit FILE] [--csv FILE] [--pictures DIR]
#   [--seeds FILE] [--merge REPORT.json]... [--work DIR] [--trust] SUBMISSION...
# Every exercise of each submission (a folder holding a student's copy of the
# project) is checked with this checkout's grader, references and sources,
# taking from the submission only the files each exercise asks the student to
# change, the students' C++ built and run in a sandbox (docs/course/README.md,
# "For teachers"). Exit status 0 when every exercise was graded, 2 when any
# could not be checked or the command could not run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

source "$root/scripts/course/python.sh"
run_course_python "grade.sh: grading needs Python 3 with Pillow: bash scripts/install-deps.sh run installs them" \
  grade.py "$@"
