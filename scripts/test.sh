#!/usr/bin/env bash
# The whole test suite on a fresh Debian 12 machine: installs what is missing,
# builds three configurations and runs them with ctest:
#   build/       unit, GL and end-to-end tests (GL on Mesa under its own Xvfb)
#   build-asan/  the GL-free tests under AddressSanitizer + UBSan
#   build-fuzz/  the shader-file fuzzer (clang, libFuzzer), for about a minute
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh test

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON -DKELMIRA_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target unit_tests
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

source scripts/xvfb.sh
trap stop_xvfb EXIT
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
summary=$(mktemp)
echo "== unit, GL and end-to-end tests"
run_ctest build
echo "== GL-free tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan -L unit
echo "== fuzzing the shader file reader"
run_ctest build-fuzz -L fuzz

total=0 failed=0
while read -r t f; do
  total=$((total + t)) failed=$((failed + f))
done <"$summary"
rm -f "$summary"
[ "$total" -gt 0 ] || status=1
[ "$failed" -eq 0 ] || status=1
echo "tests: $((total - failed)) passed, $failed failed"
exit $status
