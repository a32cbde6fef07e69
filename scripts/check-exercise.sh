#!/usr/bin/env bash
# Checks an exercise of the course (docs/course/): bash scripts/check-exercise.sh NN
# Builds what the exercise needs, draws its views headless with KelmiraLab and
# compares them with docs/course/reference/, or compares the answers in
# answers/ with the Lab's inspector. Exit status 0: done; 1: not yet; 2: the
# check could not run (the reason on standard error).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Debian's Python, which has Pillow (python3-pil), before any other on PATH.
python=""
for candidate in /usr/bin/python3 "$(command -v python3 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c "import PIL" 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "check-exercise.sh: the checks need Python 3 with Pillow: bash scripts/install-deps.sh run installs them" >&2
  exit 2
fi
PYTHONDONTWRITEBYTECODE=1 exec "$python" "$root/scripts/course/check_exercise.py" "$@"
