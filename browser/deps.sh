#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's sources, with the same emscripten as the game,
# into a cache outside the checkout: ${HORDE_WEB_CACHE:-~/.cache/horde-web}/<key>/prefix. The key names the
# compiler's and every source package's version and the build recipe, so a change of any of them builds
# anew beside the old and a warm cache costs nothing. Prints the prefix on stdout; progress goes to stderr.
# Sourced by ./web, or run alone.
set -euo pipefail

HORDE_WEB_SOURCES=(bullet sqlite3 libsdl2 imgui recastnavigation benchmark)
# Header-only libraries are taken from the host's Debian packages as they are.
HORDE_WEB_PACKAGES=(emscripten dpkg-dev tcl
  libglm-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libtweeny-dev libstb-dev fonts-dejavu-core)
# What the browser test runs on: a browser and node (puppeteer-core comes from npm, without a browser).
HORDE_WEB_TEST_PACKAGES=(chromium)

horde_web_log() { echo "web deps: $*" >&2; }

horde_web_sudo() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

horde_web_install_packages() {
  local missing=() p status
  for p in "${HORDE_WEB_PACKAGES[@]}" "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  horde_web_log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  horde_web_sudo apt-get update -qq >/dev/null
  horde_web_sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# apt-get source needs deb-src lines; they are added once, for the suites the machine already uses.
horde_web_enable_sources() {
  if apt-get source --print-uris bullet >/dev/null 2>&1 &&
    [[ -n "$(apt-get source --print-uris bullet 2>/dev/null | grep -m1 "\.dsc")" ]]; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/horde-web-src.sources
  horde_web_log "adding deb-src lines in $list"
  local deb=/etc/apt/sources.list.d/debian.sources
  if [[ -f $deb ]]; then
    sed 's/^Types: deb$/Types: deb-src/' "$deb" | horde_web_sudo tee "$list" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | horde_web_sudo tee "${list%.sources}.list" >/dev/null
  fi
  horde_web_sudo apt-get update -qq >/dev/null
}

# The browser test's tools: chromium, node and npm, and puppeteer-core in browser/test/node_modules.
horde_web_install_test_tools() {
  horde_web_install_packages "${HORDE_WEB_TEST_PACKAGES[@]}" || return 1
  command -v node >/dev/null && command -v npm >/dev/null || {
    horde_web_log "node and npm are needed for the browser test"
    return 1
  }
  local dir
  dir=$(dirname "${BASH_SOURCE[0]}")/test
  if [[ ! -d $dir/node_modules/puppeteer-core || $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || return 1
  fi
}

# The versions apt would fetch, as "name=version" lines.
horde_web_source_versions() {
  local p
  for p in "${HORDE_WEB_SOURCES[@]}"; do
    echo "$p=$(apt-get source --print-uris "$p" 2>/dev/null | grep -o "${p}_[^ ']*\.dsc" | head -1 | sed "s/^${p}_//; s/\.dsc$//")"
  done
}

# The recipe itself is part of the key (the build function's text, not the whole file, so that a change to the
# test's tools rebuilds nothing).
horde_web_key() {
  { emcc --version 2>/dev/null | sed -n 1p; horde_web_source_versions; declare -f horde_web_build_deps; } | sha256sum | cut -c1-16
}

horde_web_build_deps() {
  horde_web_install_packages
  horde_web_enable_sources
  # emcc runs node; Debian's emscripten looks for its node modules there when a newer node is on PATH.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  local root=${HORDE_WEB_CACHE:-$HOME/.cache/horde-web}
  local key
  key=$(horde_web_key)
  local dir=$root/$key
  local prefix=$dir/prefix
  if [[ -f $dir/done ]]; then
    echo "$prefix"
    return 0
  fi
  horde_web_log "building the libraries into $dir (once; several minutes)"
  rm -rf "$dir"
  mkdir -p "$dir/src" "$prefix/include" "$prefix/lib/pkgconfig"
  horde_web_source_versions >"$dir/versions.txt"
  local jobs=${HORDE_JOBS:-$(nproc)}
  local cflags="-O2"
  (
    cd "$dir/src"
    apt-get source -qq "${HORDE_WEB_SOURCES[@]}" >/dev/null 2>&1
  )
  local src
  src() { find "$dir/src" -maxdepth 1 -type d -name "$1-*" | head -1; }

  local b
  b=$(src bullet)
  horde_web_log "bullet"
  emcmake cmake -S "$b" -B "$dir/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF >"$dir/bullet.log" 2>&1
  cmake --build "$dir/build/bullet" -j "$jobs" --target install >>"$dir/bullet.log" 2>&1

  b=$(src recastnavigation)
  horde_web_log "recastnavigation"
  emcmake cmake -S "$b" -B "$dir/build/recast" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CXX_FLAGS="$cflags" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF >"$dir/recast.log" 2>&1
  cmake --build "$dir/build/recast" -j "$jobs" --target install >>"$dir/recast.log" 2>&1

  # Only the stress benchmark's node build links it, to set the browser's simulation step beside the native one.
  b=$(src benchmark)
  horde_web_log "benchmark"
  emcmake cmake -S "$b" -B "$dir/build/benchmark" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CXX_FLAGS="$cflags" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
    -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION=0.0.0 >"$dir/benchmark.log" 2>&1
  cmake --build "$dir/build/benchmark" -j "$jobs" --target install >>"$dir/benchmark.log" 2>&1

  b=$(src libsdl2)
  horde_web_log "libsdl2 (its configure step alone takes minutes)"
  emcmake cmake -S "$b" -B "$dir/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$cflags" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF >"$dir/sdl2.log" 2>&1
  cmake --build "$dir/build/sdl2" -j "$jobs" --target install >>"$dir/sdl2.log" 2>&1

  # The amalgamation is generated from the source tree by the host's tools, then compiled for the browser.
  b=$(src sqlite3)
  horde_web_log "sqlite3"
  mkdir -p "$dir/build/sqlite3"
  (
    cd "$dir/build/sqlite3"
    "$b/configure" --disable-tcl >"$dir/sqlite3.log" 2>&1
    make -j "$jobs" sqlite3.c >>"$dir/sqlite3.log" 2>&1
    emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h sqlite3ext.h "$prefix/include/"
  )

  b=$(src imgui)
  horde_web_log "imgui"
  mkdir -p "$dir/build/imgui" "$prefix/include/imgui/backends"
  (
    cd "$dir/build/imgui"
    local f objs=()
    for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
      em++ $cflags -I"$b" -I"$prefix/include/SDL2" -c "$b/$f.cpp" -o "$(basename "$f").o"
      objs+=("$(basename "$f").o")
    done
    emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
    cp "$b"/*.h "$prefix/include/imgui/"
    cp "$b"/backends/imgui_impl_sdl.h "$b"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
  )

  # stb as Debian ships it (headers), its implementations compiled once here as Debian's libstb does.
  horde_web_log "stb"
  ln -sfn /usr/include/stb "$prefix/include/stb"
  mkdir -p "$dir/build/stb"
  printf '#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' \
    >"$dir/build/stb/stb.c"
  emcc $cflags -I/usr/include/stb -c "$dir/build/stb/stb.c" -o "$dir/build/stb/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$dir/build/stb/stb.o"

  local h
  for h in glm nlohmann spdlog fmt CLI tweeny; do
    [[ -e /usr/include/$h ]] && ln -sfn "/usr/include/$h" "$prefix/include/$h"
  done
  [[ -e /usr/include/tweeny.h ]] && ln -sfn /usr/include/tweeny.h "$prefix/include/tweeny.h"

  cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
Name: stb
Description: stb for the browser
Version: 0.0
Libs: -L$prefix/lib -lstb
Cflags: -I$prefix/include/stb
PC
  cat >"$prefix/lib/pkgconfig/imgui.pc" <<PC
Name: imgui
Description: imgui for the browser
Version: 1.86
Libs: -L$prefix/lib -limgui
Cflags: -I$prefix/include/imgui
PC
  touch "$dir/done"
  horde_web_log "done"
  echo "$prefix"
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  horde_web_build_deps
fi
