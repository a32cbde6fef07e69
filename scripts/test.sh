#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: installs what is missing,
# builds three configurations and runs them with ctest:
#   build/       unit, GL and end-to-end tests (GL on Mesa under its own Xvfb)
#   build-asan/  under AddressSanitizer + UBSan: the GL-free tests, the shader
#                and live-reload GL tests, and the live-editing end-to-end
#                tests on the sanitized program
#   build-fuzz/  the shader-file fuzzer (clang, libFuzzer), for about a minute
#                (build-asan/ and build-fuzz/ are built, and the fuzzer runs,
#                while the tests of build/ run)
#   build-windows/  the Windows cross-build (scripts/windows.sh, made by a test
#                of build/ and then reused): its GL-free unit tests under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh test

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON >/dev/null
cmake --build build -j "$jobs"

# The sanitized and the fuzzing builds, and then the fuzzing, go on beside the
# tests of build/: what they print is kept in files and shown in sections of
# its own below, and a failure of either fails the run. Each is a process
# group of its own (set -m), so that an early end stops all of it.
side=$(mktemp -d)
# The GL tests of the shader manager and of live reloading, and the program for
# the live-editing end-to-end tests, with the scene table they take their
# pixel classes from.
sanitized_gl_tests=(shader_gl_test app_shader_reload_gl_test)
set -m
(
  set -e
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON -DKELMIRA_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" --target unit_tests "${sanitized_gl_tests[@]}" Kelmira kelmira_scene_table
) </dev/null >"$side/asan-build.log" 2>&1 &
asan_build=$!
(
  set -e
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  echo "== fuzzing the shader file reader"
  ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j "$jobs" -L fuzz </dev/null
) </dev/null >"$side/fuzz.log" 2>&1 &
fuzz=$!
set +m

source scripts/xvfb.sh
# Nothing of the side jobs is left running when the run ends early.
finish() {
  kill -- "-$asan_build" "-$fuzz" 2>/dev/null || true
  wait "$asan_build" "$fuzz" 2>/dev/null || true
  stop_xvfb
  rm -rf "$side"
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
  count_tests "$1" "$log"
  rm -f "$log"
}
# count_tests DIR LOG: the counts of tests of ctest's LOG into the closing line.
count_tests() {
  # "100% tests passed, 0 tests failed out of 12"
  if ! sed -n 's/.* tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2 \1/p' "$2" | grep . >>"$summary"; then
    echo "ctest in $1 counted no tests" >&2
    status=1
  fi
}
# side_job PID LOG WHAT: waits for a side job and shows what it printed; its
# failure fails the run.
side_job() {
  local rc=0
  wait "$1" || rc=$?
  cat "$2"
  if [ "$rc" -ne 0 ]; then
    echo "$3 failed (status $rc)" >&2
    status=1
  fi
}
summary=$(mktemp)
echo "== unit, GL and end-to-end tests"
run_ctest build
echo "== Windows build: GL-free unit tests under Wine"
run_ctest build-windows/build
echo "== the sanitized build"
side_job "$asan_build" "$side/asan-build.log" "the sanitized build"
# Sanitizer reports go to files, so that a report is seen even where a test
# takes the program's standard error; any report fails the run.
reports=$(mktemp -d)
# sanitized LEAKS ARGS...: one ctest stage in build-asan, leak checks on (1) or off (0).
sanitized() {
  ASAN_OPTIONS=detect_leaks=$1:log_path=$reports/asan UBSAN_OPTIONS=print_stacktrace=1:log_path=$reports/ubsan \
    run_ctest build-asan "${@:2}"
}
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
  echo "sanitizer reports:" >&2
  cat "$reports"/* >&2
  status=1
fi
rm -rf "$reports"
echo "== the fuzzing build"
side_job "$fuzz" "$side/fuzz.log" "the fuzzing build or the fuzzing"
count_tests build-fuzz "$side/fuzz.log"

total=0 failed=0
while read -r t f; do
  total=$((total + t)) failed=$((failed + f))
done <"$summary"
rm -f "$summary"
[ "$total" -gt 0 ] || status=1
[ "$failed" -eq 0 ] || status=1
echo "tests: $((total - failed)) passed, $failed failed"
exit $status
