#!/usr/bin/env bash
# Draws again every picture the tests and the docs compare with, from the tree
# as it is, after a change meant to change what the scene looks like (a part,
# a colour, the light, a mesh). Look at them before you commit them.
#   tests/scene/reference/                          the scene in each normal mode (the pixel
#                                                 tests and the Lab's picture tests)
#   docs/course/reference/, docs/course/images/   the course's goals, drawn from its solutions
#   docs/images/                                  the pictures of the README and docs/, each by
#                                                 its line of docs/images/pictures.txt
# Usage: bash scripts/update-references.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh test

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=ON >/dev/null
cmake --build build -j "$jobs" --target programs scene_pixel_test

source scripts/xvfb.sh
trap stop_xvfb EXIT
start_xvfb

echo "== tests/scene/reference"
KELMIRA_UPDATE_REFERENCES=1 ctest --test-dir build --output-on-failure --no-tests=error -R '^scene_pixel_test\.' \
  </dev/null >/dev/null
echo "== docs/course"
/usr/bin/python3 scripts/course/make_references.py --lab build/lab/KelmiraLab --overwrite
echo "== docs/images"
/usr/bin/python3 scripts/pictures.py --lab build/lab/KelmiraLab draw --overwrite
