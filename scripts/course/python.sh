# Sourced by the course's commands and the page's build.
# course_python: prints Debian's Python, which has Pillow (python3-pil),
# before any other on PATH; fails when none has it.
course_python() {
  local candidate
  for candidate in /usr/bin/python3 "$(command -v python3 2>/dev/null)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c "import PIL" 2>/dev/null; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}
# run_course_python WHO SCRIPT ARGS... runs scripts/course/SCRIPT with that
# Python; without one, WHO says so and exits 2.
run_course_python() {
  local who=$1 script=$2 python
  shift 2
  if ! python=$(course_python); then
    echo "$who" >&2
    exit 2
  fi
  PYTHONDONTWRITEBYTECODE=1 exec "$python" "$(dirname "${BASH_SOURCE[0]}")/$script" "$@"
}
