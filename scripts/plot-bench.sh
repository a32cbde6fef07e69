#!/usr/bin/env bash
# Plots the floor and surface build times against the mesh resolution from the
# JSON that app_bench writes, as docs/images/build-time.png.
#
# Needs: gnuplot with the pngcairo terminal (Debian: gnuplot-nox) and jq.
#   apt-get install -y gnuplot-nox jq
# Input: the output of
#   DISPLAY=:105 build-bench/bench/app/app_bench --benchmark_repetitions=5 \
#     --benchmark_report_aggregates_only=true --benchmark_format=json \
#     --benchmark_out=out/bench/app_bench.json
# (the medians of the repetitions are plotted; a run without repetitions has
# none, so the script stops and says so).
# Usage: bash scripts/plot-bench.sh [app_bench.json] [output.png]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
input="${1:-out/bench/app_bench.json}"
output="${2:-$here/../docs/images/build-time.png}"

for tool in gnuplot jq; do
  command -v "$tool" >/dev/null || { echo "plot-bench: $tool is missing (apt-get install -y gnuplot-nox jq)" >&2; exit 1; }
done
[ -r "$input" ] || { echo "plot-bench: cannot read $input" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One "resolution microseconds" line per median of the named benchmark.
extract() {
  jq -r --arg prefix "$1/" '
    .benchmarks[]
    | select(.aggregate_name == "median" and (.name | startswith($prefix)))
    | (.name | ltrimstr($prefix) | split("_")[0]) + " "
      + ((.real_time * ({"ns": 0.001, "us": 1, "ms": 1000, "s": 1000000}[.time_unit])) | tostring)
  ' "$input" | sort -n > "$work/$2.dat"
  [ -s "$work/$2.dat" ] || { echo "plot-bench: no medians of $1 in $input" >&2; exit 1; }
}
extract BM_FloorGeneration floor
extract BM_SurfaceGeneration surface
extract BM_BuildFloorAndSurfaceMesh build

mkdir -p "$(dirname "$output")"
gnuplot <<EOF
set terminal pngcairo size 900,600 font "DejaVu Sans,11"
set output "$output"
set title "Floor and surface mesh build time against resolution (medians of 5 repetitions)"
set xlabel "mesh resolution n (the value the M and m keys change)"
set ylabel "time per build (microseconds, log scale)"
set logscale xy
set xrange [3:100]
set xtics (4, 10, 20, 40, 60, 80)
set format y "%g"
set grid xtics ytics mytics
set key top left
plot "$work/build.dat"   using 1:2 with linespoints lw 2 pt 7 title "floor + surface: generation and upload to GL (llvmpipe)", \
     "$work/surface.dat" using 1:2 with linespoints lw 2 pt 5 title "surface: vertices and strips, no GL", \
     "$work/floor.dat"   using 1:2 with linespoints lw 2 pt 9 title "floor: vertices and strips, no GL"
EOF
echo "plot-bench: wrote $output"
