#!/usr/bin/env bash
# The 64-bit Windows build, cross-compiled with mingw-w64 and run under Wine.
# Usage: windows.sh deps     libpng and a static wxWidgets, built once into
#                            ~/.cache/tvkr (TVKR_WIN_CACHE) and reused
#        windows.sh core     the roster and online libraries and their tests,
#                            run under Wine (no wxWidgets needed), and rosters
#                            written by the Linux and the Windows build are
#                            the same bytes
#        windows.sh program  tvkr.exe (builds deps when missing)
#        windows.sh smoke    tvkr.exe (built when stale) opens the sample
#                            roster under Wine on a virtual display
#        windows.sh test     core, then program and smoke when the wx cache
#                            exists or TVKR_WIN_FULL=1
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
host=x86_64-w64-mingw32
cache="${TVKR_WIN_CACHE:-$HOME/.cache/tvkr}"
build="${TVKR_WIN_BUILD:-$here/build-win}"
jobs="${TVKR_WIN_JOBS:-2}"

# Only the parts of wx the program uses (base, core, html, adv); PNG for
# the guide's pictures, zlib from Debian's mingw-w64 package.
wx_options=(--host=$host --disable-shared --with-msw --with-zlib=sys
  --with-libpng=sys --without-libjpeg --without-libtiff --without-expat
  --disable-svg --disable-xrc --disable-webview --disable-mediactrl
  --disable-stc --disable-richtext --disable-propgrid --disable-ribbon
  --disable-aui --without-opengl --disable-debug_info)

src_version() { # newest source package fetched for $1
  ls "$cache/src/$1"_*.dsc 2>/dev/null | sed -E "s|.*/$1_([^-]*).*\.dsc|\1|" | sort -V | tail -1
}

fetch_sources() {
  mkdir -p "$cache/src"
  if [ -n "$(src_version wxwidgets3.2)" ] && [ -n "$(src_version libpng1.6)" ]; then return; fi
  local list=/etc/apt/sources.list.d/tvkr-deb-src.sources
  if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    local mirror
    mirror="$(grep -rhs '^URIs:' /etc/apt/sources.list.d/debian.sources | head -1 | awk '{print $2}')"
    sudo_run tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: ${mirror:-http://deb.debian.org/debian}
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    sudo_run apt-get update -qq
  fi
  (cd "$cache/src" && apt-get source --download-only wxwidgets3.2 libpng1.6)
}

sudo_run() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The prefix is named by the versions and the options, so a change of either
# builds a new one beside the old.
prefix_dir() {
  local key
  key="$(printf '%s\n' "$(src_version wxwidgets3.2)" "$(src_version libpng1.6)" \
    "${wx_options[*]}" "$($host-g++-posix -dumpversion)" | sha256sum | cut -c1-12)"
  echo "$cache/wx-$(src_version wxwidgets3.2)-$key"
}

build_deps() {
  bash "$here/scripts/deps.sh" windows
  fetch_sources
  local prefix work
  prefix="$(prefix_dir)"
  if [ -f "$prefix/.done" ]; then echo "wxWidgets for Windows: $prefix (cached)"; return; fi
  work="$cache/work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  export CC=$host-gcc-posix CXX=$host-g++-posix
  echo "Building libpng for Windows into $prefix"
  tar xzf "$cache/src/libpng1.6_$(src_version libpng1.6).orig.tar.gz" -C "$work"
  (cd "$work"/libpng-* && ./configure --host=$host --prefix="$prefix" \
      --disable-shared --enable-static >"$work/png-configure.log" &&
    nice -n 10 make -j"$jobs" install >"$work/png-make.log" 2>&1)
  echo "Building wxWidgets for Windows into $prefix (about 15 minutes on 2 cores)"
  tar xJf "$cache/src/wxwidgets3.2_$(src_version wxwidgets3.2).orig.tar.xz" -C "$work"
  mkdir -p "$work/wx-build"
  (cd "$work/wx-build" && "$(ls -d "$work"/wxWidgets-*)"/configure "${wx_options[@]}" \
      --prefix="$prefix" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
      >"$work/wx-configure.log" &&
    nice -n 10 make -j"$jobs" >"$work/wx-make.log" 2>&1 &&
    make install >"$work/wx-install.log" 2>&1)
  touch "$prefix/.done"
  rm -rf "$work"
  echo "wxWidgets for Windows: $prefix"
}

# libcurl's headers give the update check its types only; they are the same
# for Windows, but /usr/include itself must stay out of a cross build.
curl_headers() {
  local dir="$1/curl-include"
  if [ ! -f "$dir/curl/curl.h" ]; then
    mkdir -p "$dir"
    cp -r "$(dirname "$(find /usr/include -name curl.h -path '*curl/curl.h' | head -1)")" "$dir/"
  fi
  echo "$dir"
}

# The Wine prefix of the build's own, made once (cmake/wine-run.sh uses it).
wine_prefix() {
  export TVKR_WINEPREFIX="${TVKR_WINEPREFIX:-$cache/wine}"
  if [ ! -f "$TVKR_WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $TVKR_WINEPREFIX"
    mkdir -p "$TVKR_WINEPREFIX"
    WINEPREFIX="$TVKR_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  fi
}

# Both ways byte for byte: the Windows writer's sample roster equals the one
# the Linux writer made and the repository keeps (the Windows tests also read
# that file and save it back unchanged).
cross_check() {
  local dir="$build-core" out
  out="$dir/from-windows.tvkr"
  rm -f "$out"
  "$here/cmake/wine-run.sh" "$dir/tests/roster/make_sample.exe" "Z:$out"
  if ! cmp "$out" "$here/samples/Sample.tvkr"; then
    echo "The roster written by the Windows build differs from the Linux one" >&2
    return 1
  fi
  echo "Rosters written by the Linux and the Windows build are the same bytes"
}

core() {
  bash "$here/scripts/deps.sh" windows
  local dir="$build-core"
  cmake -S "$here" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVKR_BUILD_GUI=OFF -DTVKR_BUILD_TESTS=ON -DTVKR_BUILD_BENCH=OFF \
    -DTVKR_CURL_INCLUDE_DIR="$(curl_headers "$dir")" >/dev/null
  cmake --build "$dir" -j"$jobs" --target roster_tests online_tests make_sample curl_stub_without_getinfo
  wine_prefix
  (cd "$dir" && ctest --output-on-failure -R '^(roster_tests|online_tests|sample_roster_up_to_date)$')
  cross_check
}

program() {
  build_deps
  local prefix
  prefix="$(prefix_dir)"
  cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTVKR_BUILD_GUI=ON -DTVKR_BUILD_TESTS=OFF -DTVKR_BUILD_BENCH=OFF \
    -DTVKR_WIN_PREFIX="$prefix" -DwxWidgets_CONFIG_EXECUTABLE="$prefix/bin/wx-config" \
    -DTVKR_CURL_INCLUDE_DIR="$(curl_headers "$build")" >/dev/null
  cmake --build "$build" -j"$jobs" --target tvkr tvkr_help
  # Debug sections are most of a static wx program's size.
  $host-strip -o "$build/tvkr-stripped.exe" "$build/app/tvkr.exe"
}

# The program on a virtual display under Wine: it must open the sample
# roster and show it; the screenshot is left in $build/tvkr-wine.png.
smoke() {
  # Built (or found up to date) first, so that an old program is never the
  # one started.
  program
  wine_prefix
  local work display=":${TVKR_WIN_DISPLAY:-77}" xvfb app ok=1
  work="$(mktemp -d)"
  cp "$here/samples/Sample.tvkr" "$work/"
  Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  # Wine keeps its settings and roster claims in its prefix, not here.
  (cd "$work" && DISPLAY="$display" "$here/cmake/wine-run.sh" "$build/app/tvkr.exe" "Sample.tvkr") >/dev/null 2>&1 &
  app=$!
  local waited=0 title=""
  while [ $waited -lt 60 ]; do
    title="$(DISPLAY="$display" xdotool search --name 'Sample' getwindowname 2>/dev/null | head -1 || true)"
    [ -n "$title" ] && break
    sleep 1
    waited=$((waited + 1))
  done
  if [ -n "$title" ]; then
    echo "Window under Wine after ${waited}s: $title"
    sleep 2  # its first paint
    DISPLAY="$display" import -window root "$build/tvkr-wine.png"
    echo "Screenshot: $build/tvkr-wine.png"
    ok=0
  else
    echo "No window for the sample roster within 60 s" >&2
  fi
  kill "$app" 2>/dev/null || true
  WINEPREFIX="$TVKR_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
  return $ok
}

cmd="${1:-test}"
case "$cmd" in
  deps) build_deps ;;
  core) core ;;
  program) program ;;
  smoke) smoke ;;
  test)
    core
    # The wx build takes long on a fresh machine: the program is built and
    # started when it is cached, or when asked for.
    if [ -f "$(prefix_dir)/.done" ] || [ "${TVKR_WIN_FULL:-0}" = 1 ]; then
      smoke
    else
      echo "wxWidgets for Windows is not built yet: 'bash scripts/windows.sh deps' (or TVKR_WIN_FULL=1) adds the program's start under Wine"
    fi
    ;;
  *) echo "Usage: windows.sh deps|core|program|smoke|test" >&2; exit 2 ;;
esac
