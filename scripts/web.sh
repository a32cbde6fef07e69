#!/usr/bin/env bash
# Kelmira in the browser. Installs what it needs (Emscripten, and headless
# Chromium for the page's tests), builds web/ into build-web/ with emcmake and
# writes the page to out/web/: index.html, kelmira-page.js, kelmira-web.js and
# .wasm, Kelmira.glsl and KelmiraWeb.glsl.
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

# Each file is copied beside its place and renamed into it, so a server
# reading out/web never sees half a file.
out="$root/out/web"
mkdir -p "$out"
put() {
  cp "$1" "$out/.$2.tmp"
  mv -f "$out/.$2.tmp" "$out/$2"
}
put web/index.html index.html
put web/kelmira-page.js kelmira-page.js
put build-web/kelmira-web.js kelmira-web.js
put build-web/kelmira-web.wasm kelmira-web.wasm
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
