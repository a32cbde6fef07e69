#!/usr/bin/env bash
# Configures and builds the demo into build/, with its tests and benchmarks
# when GoogleTest and Google Benchmark are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)"
