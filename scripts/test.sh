#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: installs what is missing,
# builds three configurations and runs them with ctest:
#   build/       unit, GL and end-to-end tests (GL on Mesa under its own Xvfb)
#   build-asan/  under AddressSanitizer + UBSan: the GL-free tests, the shader
#                and live-reload GL tests, and the live-editing end-to-end
#                tests on the sanitized program
#   build-fuzz/  the shader-file fuzzer (clang, libFuzzer), for about a minute
#   build-windows/  the Windows cross-build (scripts/windows.sh, made by a test
#                of build/ and then reused): its GL-free unit tests under Wine
# build-asan/ and build-fuzz/ are built and tested beside the tests of build/,
# each as a side job: what it prints is kept in a file and shown, as a section
# of its own, once the tests of build/ are done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh test

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

source scripts/xvfb.sh
side=$(mktemp -d)
summary=$(mktemp)
reports=$(mktemp -d)
side_jobs=()
# Nothing of the side jobs is left running when the run ends early: each is a
# process group of its own (set -m), ended whole.
finish() {
  local job
  for job in "${side_jobs[@]}"; do
    kill -- "-$job" 2>/dev/null || true
    wait "$job" 2>/dev/null || true
  done
  stop_xvfb
  rm -rf "$side" "$summary" "$reports"
}
trap finish EXIT
start_xvfb
echo "== GL tests on Xvfb $DISPLAY"

status=0
# run_ctest DIR [ARGS...]: one ctest stage. A stage that selects no test fails
# the run, and its counts of tests go into the closing line.
run_ctest() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" "${@:2}" </dev/null | tee "$log" || status=1
  # "100% tests passed, 0 tests failed out of 12"
  if ! sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$log" | grep . >>"$summary"; then
    echo "ctest in $1 counted no tests" >&2
    status=1
  fi
  rm -f "$log"
}
# side NAME COMMAND...: COMMAND as a side job, its output into $side/NAME.
side() {
  local name=$1
  shift
  set -m
  "$@" </dev/null >"$side/$name" 2>&1 &
  side_jobs+=($!)
  set +m
}
# show_side NAME: waits for the side job NAME (the next in order) and shows its
# output; the job's status is the status of its stages.
side_shown=0
show_side() {
  local rc=0
  wait "${side_jobs[$side_shown]}" || rc=$?
  side_shown=$((side_shown + 1))
  cat "$side/$1"
  if [ "$rc" -ne 0 ]; then
    echo "$1: failed (status $rc)" >&2
    status=1
  fi
}

# The GL tests of the shader manager and of live reloading, and the program for
# the live-editing end-to-end tests, with the scene table they take their
# pixel classes from.
sanitized_gl_tests=(shader_gl_test app_shader_reload_gl_test)
# sanitized LEAKS ARGS...: one ctest stage in build-asan, leak checks on (1) or off (0).
# Sanitizer reports go to files, so that a report is seen even where a test
# takes the program's standard error; any report fails the run. Mesa's
# shader cache is off: its writer thread, still at work as a test ends,
# makes LeakSanitizer's tracer fail now and then (a fatal error, not a leak).
sanitized() {
  ASAN_OPTIONS=detect_leaks=$1:log_path=$reports/asan UBSAN_OPTIONS=print_stacktrace=1:log_path=$reports/ubsan \
    MESA_SHADER_CACHE_DISABLE=true run_ctest build-asan "${@:2}"
}
sanitizer_stages() {
  echo "== build-asan"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON -DKELMIRA_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" --target unit_tests "${sanitized_gl_tests[@]}" Kelmira kelmira_scene_table ||
    return 1
  echo "== under AddressSanitizer and UndefinedBehaviorSanitizer: GL-free tests"
  sanitized 1 -L unit
  echo "== under AddressSanitizer and UndefinedBehaviorSanitizer: shader and live-reload GL tests"
  sanitized 1 -R "^($(IFS='|'; echo "${sanitized_gl_tests[*]}"))\\."
  echo "== under AddressSanitizer and UndefinedBehaviorSanitizer: live editing, end to end"
  # No leak check here: when the program ends, glfwTerminate unloads Mesa's
  # driver, and what the driver still held is then reported as leaked from an
  # unknown module, which no suppression can name. The GL tests above keep
  # their context to the end, and have the leak check.
  sanitized 0 -R '^e2e\.test_live_edit\.'
  if [ -n "$(ls -A "$reports")" ]; then
    echo "sanitizer reports:"
    cat "$reports"/*
    status=1
  fi
  return $status
}
fuzz_stages() {
  echo "== build-fuzz"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs" || return 1
  echo "== fuzzing the shader file reader"
  run_ctest build-fuzz -L fuzz
  return $status
}
side sanitizers sanitizer_stages
side fuzzing fuzz_stages

echo "== unit, GL and end-to-end tests"
run_ctest build
echo "== Windows build: GL-free unit tests under Wine"
run_ctest build-windows/build
show_side sanitizers
show_side fuzzing

total=0 failed=0
while read -r t f; do
  total=$((total + t)) failed=$((failed + f))
done <"$summary"
[ "$total" -gt 0 ] || status=1
[ "$failed" -eq 0 ] || status=1
echo "tests: $((total - failed)) passed, $failed failed"
exit $status
