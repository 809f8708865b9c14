#!/usr/bin/env bash
# Makes the Debian package dist/tvkr_<version>_amd64.deb: installs what is
# missing, builds Release in build-pkg, packs it with CPack and checks it with
# lintian and appstreamcli.
# Usage: package.sh deb|windows
# (windows: dist/tvkr-<version>-win64.zip and its installer, see below)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-deb}"
if [ "$kind" != deb ] && [ "$kind" != windows ]; then
  echo "Usage: package.sh deb|windows" >&2
  exit 2
fi

# The Windows program, cross-built (scripts/windows.sh): a zip of bin\tvkr.exe,
# share\tvkr\TVKRHelp.htb (where the program looks for it, above its binary)
# and the sample roster, and an NSIS installer of the same files.
if [ "$kind" = windows ]; then
  bash "$here/scripts/windows.sh" program
  build="${TVKR_WIN_BUILD:-$here/build-win}"
  version="$(sed -n 's/^project(tvkr VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
  stage="$(mktemp -d)/tvkr-$version-win64"
  mkdir -p "$stage/bin" "$stage/share/tvkr" "$stage/samples" "$here/dist"
  cp "$build/tvkr-stripped.exe" "$stage/bin/tvkr.exe"
  cp "$build/share/tvkr/TVKRHelp.htb" "$stage/share/tvkr/"
  cp "$here/samples/Sample.tvkr" "$stage/samples/"
  # Notepad wants CR LF.
  sed 's/$/\r/' "$here/LICENSE" >"$stage/LICENSE.txt"
  sed 's/$/\r/' "$here/README.md" >"$stage/README.txt"
  zip="$here/dist/tvkr-$version-win64.zip"
  setup="$here/dist/tvkr-$version-win64-setup.exe"
  rm -f "$zip" "$setup"
  (cd "$(dirname "$stage")" && zip -qr -X "$zip" "$(basename "$stage")")
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$here/packaging/windows/tvkr.nsi"
  rm -rf "$(dirname "$stage")"
  echo "Made $zip"
  echo "Made $setup"
  exit 0
fi
bash "$here/scripts/deps.sh" package

build="$here/build-pkg"
# Debian's hardening flags (stack protector, fortified functions, full RELRO
# and immediate binding), as a package built by Debian's own tools has them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DTVKR_BUILD_TESTS=OFF -DTVKR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
# A package made before a version change would be picked up below.
rm -f "$here"/dist/tvkr_*.deb
(cd "$build" && cpack -G DEB)
deb="$(ls "$here"/dist/tvkr_*_amd64.deb)"

# The files a package without them would miss silently.
contents="$(dpkg-deb -c "$deb")"
for f in usr/bin/tvkr usr/share/tvkr/TVKRHelp.htb usr/share/doc/tvkr/copyright \
         usr/share/doc/tvkr/changelog.gz usr/share/man/man1/tvkr.1.gz \
         usr/share/metainfo/tvkr.metainfo.xml usr/share/applications/tvkr.desktop \
         usr/share/icons/hicolor/48x48/apps/tvkr.png; do
  grep -q "\./$f\$" <<<"$contents" || { echo "Missing from the package: /$f" >&2; exit 1; }
done
desktop-file-validate "$here/res/tvkr.desktop"
# Its id is the desktop file's name, which is not reverse-DNS: a warning only.
check="$(appstreamcli validate --no-net "$here/res/tvkr.metainfo.xml" 2>&1 || true)"
echo "$check"
if grep -q '^E:' <<<"$check"; then exit 1; fi
# Errors fail the script; warnings are printed.
lintian --fail-on error "$deb"
echo "Made $deb"
