#!/usr/bin/env bash
# Kelmira for Windows, cross-built here with Debian's MinGW-w64 and tried
# under Wine.
#   bash scripts/windows.sh             builds Kelmira.exe and KelmiraLab.exe and packs
#                                       out/windows/Kelmira-windows.zip
#   bash scripts/windows.sh tests       that, and the GL-free unit tests for Windows
#   bash scripts/windows.sh run [lab] [ARGS...]
#                                       runs Kelmira.exe (or KelmiraLab.exe with ARGS)
#                                       under Wine on the display ($DISPLAY)
#   bash scripts/windows.sh pack        packs the zip again from the programs as built
#
# GLFW, GLEW, Dear ImGui, stb (and GoogleTest for the tests) are Debian's own
# source packages, fetched with apt-get source through a sources list of our
# own (the machine's sources stay as they are) and cross-built once into
# build-windows/deps/prefix; later runs reuse them. Wine's prefix, made on
# its first start, is kept in build-windows/wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=${1:-build}
case $mode in
  build | tests | run | pack) ;;
  *)
    echo "usage: bash scripts/windows.sh [build|tests|run [lab] [ARGS...]|pack]" >&2
    exit 2
    ;;
esac

top="$root/build-windows"
deps="$top/deps"
prefix="$deps/prefix"
toolchain="$root/scripts/windows/toolchain.cmake"
jobs=$(nproc)
host=x86_64-w64-mingw32
export WINEPREFIX="$top/wine" WINEDEBUG=-all WINEARCH=win64

# say TEXT: progress, on standard error so that `run` keeps the program's console alone.
say() { echo "windows: $*" >&2; }

bash scripts/install-deps.sh windows >&2

# The Debian archive the machine installs from, for a deb-src line of our own:
# the first deb source of the release's own suite in /etc/apt/sources.list*.
debian_mirror() {
  local codename=$1 f uri
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI SUITE COMPONENT...
    uri=$(sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk -v s="$codename" '$1 == "deb" && $3 == s { print $2; exit }')
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 paragraphs: Types, URIs, Suites, ...
    uri=$(sed 's/#.*//' "$f" | awk -v s="$codename" 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = " " substr($i, 7) " "
          if ($i ~ /^URIs:/) uris = substr($i, 6)
          if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
        }
        gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
        if (types ~ / deb / && suites ~ (" " s " ")) { split(uris, u, " "); print u[1]; exit }
      }')
    [ -n "$uri" ] && { echo "$uri"; return; }
  done
  echo "http://deb.debian.org/debian"
}

# fetch_sources PACKAGE...: Debian's source packages, unpacked (with Debian's
# patches) into $deps/src, from a private sources list and package lists.
fetch_sources() {
  local codename apt
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mkdir -p "$deps/apt/lists/partial" "$deps/src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_mirror "$codename") $codename main" \
    >"$deps/apt/sources.list"
  apt=(apt-get -q -o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$deps/apt/lists" -o Dir::Cache="$deps/apt/cache" -o APT::Sandbox::User=root)
  update() {
    say "package lists of $(cat "$deps/apt/sources.list")"
    "${apt[@]}" update >"$deps/apt/update.log" 2>&1 || { cat "$deps/apt/update.log" >&2; exit 1; }
    touch "$deps/apt/updated"
  }
  [ -e "$deps/apt/updated" ] || update
  # Lists kept from an earlier run may name versions the archive no longer
  # has: one update, then again.
  if ! (cd "$deps/src" && "${apt[@]}" source "$@" >"$deps/apt/source.log" 2>&1); then
    update
    (cd "$deps/src" && "${apt[@]}" source "$@" >"$deps/apt/source.log" 2>&1) ||
      { cat "$deps/apt/source.log" >&2; exit 1; }
  fi
}

# source_dir PACKAGE: the unpacked source of PACKAGE.
source_dir() {
  local dsc
  dsc=$(ls "$deps/src/$1"_*.dsc | tail -n 1)
  echo "$deps/src/$1-$(sed -n 's/^Version: \([0-9]*:\)\{0,1\}\([^-]*\).*/\2/p' "$dsc")"
}

# cmake_dep SOURCE BUILD [ARGS...]: a CMake project of a dependency, built
# statically and installed into the prefix.
cmake_dep() {
  cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELMIRA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "${@:3}" >"$2.log" 2>&1 &&
    cmake --build "$2" -j "$jobs" "${build_target[@]}" >>"$2.log" 2>&1 &&
    cmake --install "$2" >>"$2.log" 2>&1 || { cat "$2.log" >&2; exit 1; }
}

# The libraries the programs link, once: the stamp names what was built.
build_libraries() {
  local stamp="$prefix/.libraries" packages=(glfw3 glew imgui libstb)
  [ -e "$stamp" ] && return
  say "cross-building ${packages[*]} from Debian's source packages into $prefix"
  rm -rf "$deps/src" "$deps/work"
  mkdir -p "$deps/work" "$prefix/lib/pkgconfig" "$prefix/include"
  fetch_sources "${packages[@]}"
  local glfw glew imgui stb
  glfw=$(source_dir glfw3) glew=$(source_dir glew) imgui=$(source_dir imgui) stb=$(source_dir libstb)

  build_target=()
  cmake_dep "$glfw" "$deps/work/glfw" -DGLFW_BUILD_DOCS=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_EXAMPLES=OFF
  # GLEW's static library alone (its DLL is linked without a C library).
  build_target=(--target glew_s)
  cmake_dep "$glew/build/cmake" "$deps/work/glew" -DBUILD_UTILS=OFF
  build_target=()

  # stb and Dear ImGui with Debian's own makefiles, as Debian builds them,
  # but only the parts the Lab uses: of stb, stb_image_write and the
  # rectangle packer and font rasteriser Dear ImGui takes from it; of Dear
  # ImGui's backends, GLFW and OpenGL 3.
  local make_args=(CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" MULTIARCH="$host"
    PREFIX="$prefix" LIBDIR=lib LIBS=)
  CFLAGS=-O2 make -C "$stb" -j "$jobs" "${make_args[@]}" OBJS="stb_image_write.o stb_rect_pack_truetype.o" \
    libstb.a stb.pc install-static install-header >"$deps/work/stb.log" 2>&1 || { cat "$deps/work/stb.log" >&2; exit 1; }
  CPPFLAGS="-I$prefix/include" CXXFLAGS=-O2 make -C "$imgui" -j "$jobs" "${make_args[@]}" \
    SRCS="imgui.cpp imgui_demo.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp misc/cpp/imgui_stdlib.cpp
      backends/imgui_impl_glfw.cpp backends/imgui_impl_opengl3.cpp" \
    VERSION="$(sed -n 's/^Version: \([^+-]*\).*/\1/p' "$imgui"/../imgui_*.dsc)" \
    libimgui.a imgui.pc install-static install-header >"$deps/work/imgui.log" 2>&1 ||
    { cat "$deps/work/imgui.log" >&2; exit 1; }
  # Windows' input method calls in Dear ImGui, which MSVC would pull in by itself.
  sed -i 's/^Libs: \(.*\)/Libs: \1 -limm32/' "$prefix/lib/pkgconfig/imgui.pc"

  (cd "$deps/src" && ls ./*.dsc | sed 's|^\./||') >"$stamp.new"
  mv "$stamp.new" "$stamp"
}

# GoogleTest, for the unit tests only.
build_googletest() {
  local stamp="$prefix/.googletest"
  [ -e "$stamp" ] && return
  say "cross-building googletest from Debian's source package into $prefix"
  rm -rf "$deps/src" "$deps/work"
  mkdir -p "$deps/work"
  fetch_sources googletest
  build_target=()
  cmake_dep "$(source_dir googletest)" "$deps/work/googletest" -Dgtest_disable_pthreads=OFF
  (cd "$deps/src" && ls ./*.dsc | sed 's|^\./||') >"$stamp.new"
  mv "$stamp.new" "$stamp"
}

# Wine's prefix, made once; its first start takes a while.
wine_prefix() {
  [ -e "$WINEPREFIX/.made" ] && return
  say "making Wine's prefix in $WINEPREFIX (once)"
  rm -rf "$WINEPREFIX"
  # No Mono or Gecko: nothing here needs .NET or a browser engine.
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$top/wineboot.log" 2>&1 || { cat "$top/wineboot.log" >&2; exit 1; }
  wineserver -w
  touch "$WINEPREFIX/.made"
}

programs_dir="$top/build"
# The project itself, cross-built: the two programs, and with `tests` the unit tests.
build_project() {
  local tests=$1
  cmake -S "$root" -B "$programs_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELMIRA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_TESTS=OFF -DKELMIRA_WINDOWS_UNIT_TESTS="$tests" -DKELMIRA_WINEPREFIX="$WINEPREFIX" \
    >"$top/configure.log" 2>&1 || { cat "$top/configure.log" >&2; exit 1; }
  local targets=(--target programs)
  [ "$tests" = ON ] && targets+=(windows_unit_tests)
  cmake --build "$programs_dir" -j "$jobs" "${targets[@]}" >"$top/build.log" 2>&1 || { cat "$top/build.log" >&2; exit 1; }
  # The tests' helper that holds a file as another program may.
  if [ "$tests" = ON ]; then
    mkdir -p "$programs_dir/tests/windows"
    "$host-gcc" -O2 -Wall -Wextra -Werror -o "$programs_dir/tests/windows/HoldFile.exe" "$root/tests/windows/HoldFile.c" \
      >>"$top/build.log" 2>&1 || { cat "$top/build.log" >&2; exit 1; }
  fi
}

# The zip a student unpacks and runs: the two programs, the shader files,
# a README, the course (its pages, their pictures, and the goals and part
# maps KelmiraLab.exe --check compares with, from course/ beside it; not the
# teacher's solutions) and an empty answers/ for the answers the check reads.
# Written beside and renamed into place when whole.
pack() {
  local out="$root/out/windows" stage course="$root/docs/course"
  stage=$(mktemp -d)
  mkdir -p "$out" "$stage/Kelmira/course/images" "$stage/Kelmira/course/reference" "$stage/Kelmira/answers"
  cp "$programs_dir/app/Kelmira.exe" "$programs_dir/lab/KelmiraLab.exe" "$root/assets/Kelmira.glsl" \
    "$stage/Kelmira/"
  cp "$course/README.md" "$course"/[0-9][0-9]-*.md "$stage/Kelmira/course/"
  cp "$course"/images/* "$stage/Kelmira/course/images/"
  cp "$course"/reference/* "$stage/Kelmira/course/reference/"
  # The same zip from the same build: strip stamps the programs' headers
  # with SOURCE_DATE_EPOCH (else the time now), the entries get one fixed
  # time and a fixed order, and zip -X leaves out owners and extra times.
  local epoch=${SOURCE_DATE_EPOCH:-315532800}  # 1980-01-01, the first time a zip can hold
  SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip "$stage/Kelmira/"*.exe
  # Windows' own line ends for the text a student opens in Notepad.
  sed 's/$/\r/' "$root/scripts/windows/README.txt" >"$stage/Kelmira/README.txt"
  # The modes too, whatever the umask and the checkout gave.
  chmod -R u=rwX,go=rX "$stage/Kelmira"
  find "$stage/Kelmira" -exec touch -h -d "@$epoch" {} +
  rm -f "$out/.Kelmira-windows.zip.new"
  (cd "$stage" && find Kelmira | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$out/.Kelmira-windows.zip.new")
  mv "$out/.Kelmira-windows.zip.new" "$out/Kelmira-windows.zip"
  rm -rf "$stage"
  say "$out/Kelmira-windows.zip ($(stat -c %s "$out/Kelmira-windows.zip") bytes)"
}

if [ "$mode" = pack ]; then
  [ -e "$programs_dir/app/Kelmira.exe" ] || { echo "nothing built yet: bash scripts/windows.sh" >&2; exit 1; }
  pack
  exit 0
fi

if [ "$mode" = run ]; then
  shift
  exe=Kelmira.exe dir=app
  if [ "${1:-}" = lab ]; then
    exe=KelmiraLab.exe dir=lab
    shift
  fi
  build_libraries
  if [ -e "$programs_dir/CMakeCache.txt" ]; then
    # As configured before (with or without the tests): the programs, up to date.
    cmake --build "$programs_dir" -j "$jobs" --target programs >"$top/build.log" 2>&1 || { cat "$top/build.log" >&2; exit 1; }
  else
    build_project OFF
  fi
  wine_prefix
  if [ -z "${DISPLAY:-}" ]; then
    echo "no display: set DISPLAY, or run the Linux build's tour with bash scripts/run.sh" >&2
    exit 1
  fi
  cd "$programs_dir/$dir"
  exec wine "$exe" "$@"
fi

build_libraries
tests=OFF
if [ "$mode" = tests ]; then
  build_googletest
  tests=ON
fi
build_project "$tests"
pack
wine_prefix
