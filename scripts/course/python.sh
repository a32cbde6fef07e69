# Sourced by the course's commands: run_course_python WHO SCRIPT ARGS... runs
# scripts/course/SCRIPT with Debian's Python, which has Pillow (python3-pil),
# before any other on PATH; without one, WHO says so and exits 2.
run_course_python() {
  local who=$1 script=$2 python="" candidate
  shift 2
  for candidate in /usr/bin/python3 "$(command -v python3 2>/dev/null)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c "import PIL" 2>/dev/null; then
      python=$candidate
      break
    fi
  done
  if [ -z "$python" ]; then
    echo "$who" >&2
    exit 2
  fi
  PYTHONDONTWRITEBYTECODE=1 exec "$python" "$(dirname "${BASH_SOURCE[0]}")/$script" "$@"
}
