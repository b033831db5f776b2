#!/bin/bash
# Makes the Windows x64 release: builds everything it needs (the Linux
# build's data.pak, the cached third-party libraries, the cross build in
# build-win/), then the release folder
#
#   build-win/vormark-win64/
#     vormark.exe     the demo (stripped of its debugging information)
#     data.pak        the content pack
#     LICENSE.txt     the demo's own licence (MIT)
#     vormark.txt     what it is, the dialog's options, the controls, the
#                     credits and the projects it builds on (from
#                     docs/release/vormark.txt, with the libraries' versions)
#     licences/       the licence texts of what vormark.exe contains
#
# zipped as build-win/vormark-win64.zip.
#
#   bash scripts/release-win.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build-win.sh

BUILD_WIN=${BUILD_WIN:-build-win}
NAME=vormark-win64
REL=$BUILD_WIN/$NAME
ZIP=$BUILD_WIN/$NAME.zip
PREFIX=$(bash scripts/deps/win64.sh | tail -n 1)
MANIFEST=$PREFIX/manifest.txt
[ -f "$MANIFEST" ] || { echo "release-win: $MANIFEST is missing"; exit 1; }

rm -rf "$REL" "$ZIP"
mkdir -p "$REL/licences"
x86_64-w64-mingw32-strip -o "$REL/vormark.exe" "$BUILD_WIN/vormark.exe"
cp build/data.pak "$REL/data.pak"

# The upstream version of a source package the prefix was built from
# ("source zlib 1:1.2.13.dfsg-1" -> 1.2.13).
upstream() {
  sed -n "s/^source $1 //p" "$MANIFEST" | sed -E 's/^[0-9]+://; s/[-+~].*$//; s/\.dfsg$//'
}
gcc_version=$(sed -n 's/^tool g++-mingw-w64-x86-64-posix //p' "$MANIFEST" | sed -E 's/[-+~].*$//')
[ -n "$gcc_version" ] || { echo "release-win: no compiler version in $MANIFEST"; exit 1; }
text=$(cat docs/release/vormark.txt)
for pkg in libsdl2 libxmp zlib libpng1.6 expat imgui; do
  v=$(upstream "$pkg")
  [ -n "$v" ] || { echo "release-win: no version of $pkg in $MANIFEST"; exit 1; }
  text=${text//@$pkg@/$v}
done
mingw_version=$(sed -n 's/^tool mingw-w64-x86-64-dev //p' "$MANIFEST" | sed -E 's/[-+~].*$//')
[ -n "$mingw_version" ] || { echo "release-win: no MinGW-w64 version in $MANIFEST"; exit 1; }
text=${text//@gcc@/$gcc_version}
text=${text//@mingw@/$mingw_version}
text=${text//@commit@/$(git rev-parse --short=12 HEAD 2>/dev/null || echo unknown)}
if grep -q '@[a-z0-9.]*@' <<<"$text"; then
  echo "release-win: unfilled names in vormark.txt: $(grep -o '@[a-z0-9.]*@' <<<"$text" | sort -u | tr '\n' ' ')"
  exit 1
fi
# Windows line ends, for Notepad.
printf '%s\n' "$text" | sed 's/$/\r/' >"$REL/vormark.txt"

# Licence texts: from the source packages the libraries were built from (in
# the dependency cache), and from Debian's own packages for the compiler's
# runtime and the fonts.
source scripts/deps/lib.sh
trap - ERR
licence() {  # $1 = file name in licences/, $2 = source file
  [ -f "$2" ] || { echo "release-win: licence text $2 is missing"; exit 1; }
  sed 's/$/\r/' "$2" >"$REL/licences/$1"
}
src() { vd_fetch_src "$1"; }
licence SDL2.txt "$(src libsdl2)/LICENSE.txt"
licence libxmp.txt "$(src libxmp)/debian/copyright"
licence LGPL-2.1.txt /usr/share/common-licenses/LGPL-2.1
licence zlib-minizip.txt "$(src zlib)/LICENSE"
licence libpng.txt "$(src libpng1.6)/LICENSE"
licence expat.txt "$(src expat)/COPYING"
licence imgui.txt "$(src imgui)/LICENSE.txt"
licence mingw-w64.txt /usr/share/doc/mingw-w64-x86-64-dev/copyright
licence gcc-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright
licence dejavu-fonts.txt /usr/share/doc/fonts-dejavu-core/copyright
# Our own licence, beside the info text.
sed 's/$/\r/' LICENSE >"$REL/LICENSE.txt"

(cd "$BUILD_WIN" && rm -f "$NAME.zip" && zip -qr -X "$NAME.zip" "$NAME")
echo "release-win: $ZIP ($(du -h "$ZIP" | cut -f1)):"
unzip -l "$ZIP" | sed 's/^/    /'
