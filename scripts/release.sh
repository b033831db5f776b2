#!/bin/bash
# Makes every release from the checked-out commit, into release/ (RELEASE_DIR):
#
#   vormark-linux-x86_64.tar.gz  the demo, the offline renderer, data.pak,
#   vormark-linux-arm64.tar.gz   vormark.txt, LICENSE.txt, licences/; the
#                                libraries linked statically
#   vormark-win64.zip            scripts/release-win.sh's
#   vormark-web.zip              the page (scripts/web.sh's build-web/), for
#                                any static web server
#   vormark-src.tar.gz           the source of the same commit (git archive)
#   SHA256SUMS
#
#   bash scripts/release.sh            all of the above
#   bash scripts/release.sh --video    ... and vormark-3840x2160.mp4, the show
#                                      for uploading (takes a long while)
#   bash scripts/release.sh --linux    the Linux archives (and the source) only
#
# It sets up what it needs (scripts/setup.sh arm64; the libraries a release
# links statically are built once by scripts/deps/linux.sh and cached outside
# the checkout). The Linux builds are in build-release-x86_64/ and
# build-release-arm64/; RELEASE_ARCHES="x86_64" makes only that one.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
VIDEO=0
ONLY_LINUX=0
for a in "$@"; do
  case $a in
    --video) VIDEO=1 ;;
    --linux) ONLY_LINUX=1 ;;
    *) echo "usage: bash scripts/release.sh [--video] [--linux]" >&2; exit 2 ;;
  esac
done
OUT=${RELEASE_DIR:-$ROOT/release}
JOBS=${JOBS:-2}
T0=$SECONDS
say() { echo "release: $*"; }

bash scripts/setup.sh arm64 >/dev/null
say "data.pak from the host build"
BUILD_TARGETS="content vormark-capture" JOBS=$JOBS nice -n 5 bash scripts/build.sh >/tmp/vormark-release-host.log 2>&1 ||
  { tail -n 30 /tmp/vormark-release-host.log; exit 1; }
COMMIT=$(git rev-parse --short=12 HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  say "note: the work tree has uncommitted changes; the binaries include them, vormark-src.tar.gz does not"
fi
mkdir -p "$OUT"
rm -f "$OUT"/vormark-* "$OUT/SHA256SUMS"

# The allowed shared libraries: glibc's parts.
ALLOWED='^(libc\.so\.6|libm\.so\.6|libpthread\.so\.0|libdl\.so\.2|librt\.so\.1|ld-linux-x86-64\.so\.2|ld-linux-aarch64\.so\.1)$'

# upstream VERSION: 1:1.2.13.dfsg-1+deb12u1 -> 1.2.13
upstream() { sed -E 's/^[0-9]+://; s/[-+~].*$//; s/\.dfsg$//' <<<"$1"; }

linux_release() {
  local arch=$1 deb triple prefix build rel name strip readelf objdump
  case $arch in
    x86_64) deb=amd64 triple=x86_64-linux-gnu strip=strip readelf=readelf objdump=objdump ;;
    arm64) deb=arm64 triple=aarch64-linux-gnu strip=$triple-strip readelf=$triple-readelf objdump=$triple-objdump ;;
  esac
  name=vormark-linux-$arch
  say "$name: libraries (scripts/deps/linux.sh $arch)"
  prefix=$(bash scripts/deps/linux.sh "$arch" | tail -n 1)
  [ -f "$prefix/.complete" ] || { say "no library prefix for $arch"; exit 1; }
  build=$ROOT/build-release-$arch
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "VORMARK_STATIC_PREFIX:PATH=$prefix" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  local toolchain=()
  [ "$arch" = arm64 ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-aarch64.cmake")
  say "$name: building in $build"
  mkdir -p "$build"
  nice -n 5 cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORMARK_STATIC_PREFIX="$prefix" -DVORMARK_PACK_BESIDE_PROGRAM=ON -DVORMARK_TESTS=OFF -DVORMARK_BENCH=OFF \
    -DVORMARK_CONTENT=OFF -DVORMARK_INSPECT=OFF -DVORMARK_DATA_PAK="$ROOT/build/data.pak" \
    >"$build/release-configure.log" 2>&1 || { tail -n 30 "$build/release-configure.log"; exit 1; }
  nice -n 5 cmake --build "$build" -j "$JOBS" --target vormark vormark-capture content \
    >"$build/release-build.log" 2>&1 || { grep -E 'error|Error' "$build/release-build.log" | head -20; exit 1; }

  rel=$build/$name
  rm -rf "$rel"
  mkdir -p "$rel/licences"
  local p needed=() glibc lib
  for p in vormark vormark-capture; do
    "$strip" -o "$rel/$p" "$build/$p"
    mapfile -t -O "${#needed[@]}" needed < <("$readelf" -d "$rel/$p" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done
  cp "$ROOT/build/data.pak" "$rel/data.pak"
  # Only glibc's parts.
  mapfile -t needed < <(printf '%s\n' "${needed[@]}" | sort -u)
  for lib in "${needed[@]}"; do
    grep -qE "$ALLOWED" <<<"$lib" || { say "$name: the programs need $lib, which is not allowed"; exit 1; }
  done
  # The newest glibc symbol version any of the programs needs.
  glibc=$(for p in "$rel/vormark" "$rel/vormark-capture"; do
            "$objdump" -T "$p" | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' ; done |
          sed 's/GLIBC_//' | sort -V | tail -n 1)
  [ -n "$glibc" ] || { say "$name: no glibc version found"; exit 1; }
  say "$name: needs ${needed[*]}; glibc $glibc or later"

  local text v src
  text=$(cat docs/release/vormark-linux.txt)
  text=${text//@arch@/$arch}
  text=${text//@glibc@/$glibc}
  text=${text//@commit@/$COMMIT}
  text=${text//@needed@/$(printf '%s\n' "${needed[@]}" | paste -sd' ' - | sed 's/ /, /g')}
  v=$(sed -n 's/^source libsdl2 //p' "$prefix/manifest.txt"); text=${text//@libsdl2@/$(upstream "$v")}
  v=$(sed -n 's/^source libxmp //p' "$prefix/manifest.txt"); text=${text//@libxmp@/$(upstream "$v")}
  v=$(sed -n 's/^source imgui //p' "$prefix/manifest.txt"); text=${text//@imgui@/$(upstream "$v")}
  for p in zlib1g-dev:zlib libpng-dev:libpng libexpat1-dev:expat; do
    v=$(dpkg-query -W -f='${Version}' "${p%%:*}:$deb")
    text=${text//@${p#*:}@/$(upstream "$v")}
  done
  v=$(dpkg-query -W -f='${Version}' "$([ "$arch" = arm64 ] && echo g++-aarch64-linux-gnu || echo g++)")
  text=${text//@gcc@/$(upstream "$v")}
  if grep -q '@[a-z0-9.]*@' <<<"$text"; then
    say "unfilled names in vormark.txt: $(grep -o '@[a-z0-9.]*@' <<<"$text" | sort -u | tr '\n' ' ')"
    exit 1
  fi
  printf '%s\n' "$text" >"$rel/vormark.txt"
  cp LICENSE "$rel/LICENSE.txt"

  # Licence texts: from the source packages the prefix was built from, and
  # Debian's copyright files for the archives linked as they are.
  (
    source scripts/deps/lib.sh
    trap - ERR
    lic() { [ -f "$2" ] || { echo "release: licence text $2 is missing"; exit 1; }; cp "$2" "$rel/licences/$1"; }
    lic SDL2.txt "$(vd_fetch_src libsdl2)/LICENSE.txt"
    lic libxmp.txt "$(vd_fetch_src libxmp)/debian/copyright"
    lic LGPL-2.1.txt /usr/share/common-licenses/LGPL-2.1
    lic imgui.txt "$(vd_fetch_src imgui)/LICENSE.txt"
    lic zlib-minizip.txt /usr/share/doc/zlib1g/copyright
    lic libpng.txt /usr/share/doc/libpng16-16/copyright
    lic expat.txt /usr/share/doc/libexpat1/copyright
    lic gcc-runtime.txt /usr/share/doc/libstdc++6/copyright
    lic dejavu-fonts.txt /usr/share/doc/fonts-dejavu-core/copyright
  )
  (cd "$build" && tar --owner=0 --group=0 --sort=name -czf "$OUT/$name.tar.gz" "$name")
  say "$name.tar.gz: $(stat -c %s "$OUT/$name.tar.gz") bytes"
}

for arch in ${RELEASE_ARCHES:-x86_64 arm64}; do linux_release "$arch"; done

say "vormark-src.tar.gz (git archive of $COMMIT)"
git archive --format=tar.gz --prefix=vormark-src/ -o "$OUT/vormark-src.tar.gz" HEAD

if [ "$ONLY_LINUX" -eq 0 ]; then
  say "Windows (scripts/release-win.sh)"
  JOBS=$JOBS bash scripts/release-win.sh >/tmp/vormark-release-win.log 2>&1 ||
    { tail -n 30 /tmp/vormark-release-win.log; exit 1; }
  cp build-win/vormark-win64.zip "$OUT/"

  say "web page (scripts/web.sh)"
  JOBS=$JOBS bash scripts/web.sh >/tmp/vormark-release-web.log 2>&1 ||
    { tail -n 30 /tmp/vormark-release-web.log; exit 1; }
  web=$(mktemp -d)
  cp -r build-web "$web/vormark-web"
  cp LICENSE "$web/vormark-web/LICENSE.txt"
  cat >"$web/vormark-web/README.txt" <<EOF
Vormark - Talvren, for the web browser (commit $COMMIT)

This folder is the whole page, ready for any static web server: put it
anywhere under the server's root and open index.html through the server
(http:// or https://; a page opened as a file cannot fetch data.pak). No
server-side code and no special settings are needed.

To try it locally:  python3 -m http.server --directory . 8080
and open http://127.0.0.1:8080/ in a browser.

Vormark is under the MIT licence (LICENSE.txt). The page contains SDL2
(zlib licence), libxmp (LGPL 2.1 or later), zlib, libpng and Expat, compiled
to WebAssembly; the source of this release is vormark-src.tar.gz, published
beside this archive.
EOF
  (cd "$web" && zip -qr -X "$OUT/vormark-web.zip" vormark-web)
  rm -rf "$web"
fi

if [ "$VIDEO" -eq 1 ]; then
  # 640x480 enlarged 4 times, 2560x1920 of the 3840x2160 frame: see the README.
  say "the video for uploading, 3840x2160 (this takes a long while)"
  (cd build && ./vormark-capture --size 640x480 --fps 60 --video "$OUT/vormark-3840x2160.mp4" \
     --video-size 3840x2160)
fi

(cd "$OUT" && sha256sum vormark-* >SHA256SUMS)
say "done in $((SECONDS - T0)) s, in $OUT:"
(cd "$OUT" && ls -l vormark-* SHA256SUMS | awk '{printf "release:   %-30s %10d bytes\n", $9, $5}')
