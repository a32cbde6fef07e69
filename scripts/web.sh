#!/usr/bin/env bash
# Kelmira in the browser. Installs what it needs (Emscripten, and headless
# Chromium for the page's tests), builds web/ into build-web/ with emcmake and
# writes the page to out/web/: index.html, kelmira-page.js, kelmira-web.js and
# .wasm, kelmira-editor.js, kelmira-check.js, Kelmira.glsl, KelmiraWeb.glsl,
# check/ (the course's check engine, loaded when a check asks for it) and
# course/ (docs/course with the exercises' table, checks.json). The editor
# (web/editor/) is bundled with esbuild from the npm registry's packages at
# the versions web/editor/package-lock.json pins; npm keeps them in its
# cache, so a later build needs no network.
#   bash scripts/web.sh           build, then serve out/web on 127.0.0.1
#   bash scripts/web.sh build     build only
#   PORT=9000 bash scripts/web.sh the port to serve on (default 8080)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh web

# Debian's Emscripten finds its JavaScript modules (acorn) here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"

# The editor's packages, installed again only when the lock file changed.
editor="$root/build-web/editor"
mkdir -p "$editor"
if ! cmp -s web/editor/package-lock.json "$editor/installed-lock.json" || [ ! -d "$editor/node_modules" ]; then
  cp web/editor/package.json web/editor/package-lock.json "$editor/"
  (cd "$editor" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
  cp web/editor/package-lock.json "$editor/installed-lock.json"
fi
cp web/editor/editor.js "$editor/editor.js"
"$editor/node_modules/.bin/esbuild" "$editor/editor.js" --bundle --minify --format=iife \
  --target=chrome100,firefox100,safari15 --log-level=warning --outfile="$editor/kelmira-editor.js"
# The page's own two scripts go out minified too, to keep the page small
# (web/ holds them as written, to read and edit).
for script in kelmira-page.js kelmira-check.js; do
  "$editor/node_modules/.bin/esbuild" "web/$script" --minify --target=chrome100,firefox100,safari15 \
    --log-level=warning --outfile="$editor/$script"
done

# Each file is copied beside its place and renamed into it, so a server
# reading out/web never sees half a file.
out="$root/out/web"
mkdir -p "$out"
put() {
  local temp
  temp="$out/$(dirname "$2")/.$(basename "$2").tmp"
  cp "$1" "$temp"
  mv -f "$temp" "$out/$2"
}
put web/index.html index.html
put build-web/editor/kelmira-page.js kelmira-page.js
put build-web/editor/kelmira-check.js kelmira-check.js
put build-web/kelmira-web.js kelmira-web.js
put build-web/kelmira-web.wasm kelmira-web.wasm
put build-web/editor/kelmira-editor.js kelmira-editor.js
mkdir -p "$out/check"
put build-web/kelmira-check-engine.js check/kelmira-check-engine.js
put build-web/kelmira-check-engine.wasm check/kelmira-check-engine.wasm
# The course, linked from the page, as a folder of its own: copied whole
# beside the old one, then swapped in.
rm -rf "$out/.course.tmp" "$out/.course.old"
cp -r docs/course "$out/.course.tmp"
# The page lists the exercises and draws their views from the course's
# table; the check engine (out/web/check/) judges them against the goal
# files listed here, with the parts' colours and the shader file as the
# course starts them. The course's modules need Pillow: the course's Python.
source scripts/course/python.sh
if ! python=$(course_python); then
  echo "web.sh: the course's checks need Python 3 with Pillow (python3-pil)" >&2
  exit 1
fi
PYTHONDONTWRITEBYTECODE=1 "$python" - "$out/.course.tmp/checks.json" <<'PY'
import json, os, sys
sys.path.insert(0, "scripts/course")
import check_exercise as check, exercises, start_files

# The course's files as this checkout holds them: the page is the teacher's build.
start = start_files.of_checkout(".")
references = sorted(os.listdir("docs/course/reference"))
table = {
    "colours": check.part_colours(start),
    "startShader": start[exercises.SHADER_FILE].decode("utf-8"),
    "exercises": [{"number": e.number, "title": e.title, "kind": e.kind, "page": e.page,
                   "views": [{"name": v.name, "keys": v.keys, "frames": v.frames, "size": v.size} for v in e.views],
                   "goals": [name for name in references if name.startswith(e.number + "-")]}
                  for e in exercises.EXERCISES],
}
with open(sys.argv[1], "w") as f:
    json.dump(table, f, indent=1)
PY
[ -d "$out/course" ] && mv "$out/course" "$out/.course.old"
mv "$out/.course.tmp" "$out/course"
rm -rf "$out/.course.old"
# The shader files are the user's to edit in out/web too: one that differs
# from the copy this script last wrote there is kept.
shipped="$root/build-web/shipped"
mkdir -p "$shipped"
put_shader() {
  if [ -f "$out/$1" ] && ! cmp -s "$out/$1" "$shipped/$1" && ! cmp -s "$out/$1" "assets/$1"; then
    echo "out/web/$1 was edited: kept (assets/$1 is the shipped one)"
    return
  fi
  put "assets/$1" "$1"
  cp "assets/$1" "$shipped/.$1.tmp"
  mv -f "$shipped/.$1.tmp" "$shipped/$1"
}
put_shader Kelmira.glsl
put_shader KelmiraWeb.glsl
echo "out/web: $(cd "$out" && ls | tr '\n' ' ')"

if [ "${1:-}" = "build" ]; then
  exit 0
fi
port=${PORT:-8080}
echo "Kelmira in the browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port"
