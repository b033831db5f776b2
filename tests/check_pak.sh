#!/bin/bash
# One build's content tool must write the same data.pak, byte for byte, as
# the Linux x86-64 build's: the pack is made once and shipped to every
# platform, so every target's generator has to agree with it (the same
# arithmetic, the same encoders, the same font rendering).
#
#   bash tests/check_pak.sh REFERENCE_PAK BUILD_DIR [RUNNER...]
#
# RUNNER is put before the program: qemu for the arm64 build, wine for the
# Windows build, node for the browser build (VORMARK_CONTENT_TOOL then names
# the program in BUILD_DIR: vormark-content.exe, vormark-content.js; default
# vormark-content). The tool runs in an empty folder with a copy of the
# DejaVu fonts the Linux build reads (found where the tool looks for them),
# given as --font-dir: a Windows program does not see /usr/share/fonts under
# its own name. PAK_LABEL names the run in the report.
set -uo pipefail
REF=$(realpath "${1:?reference data.pak}")
BUILD=$(cd "${2:?build folder}" && pwd)
shift 2
RUNNER=("$@")
TOOL=${VORMARK_CONTENT_TOOL:-vormark-content}
LABEL=${PAK_LABEL:-$(basename "$BUILD")}
fail() { echo "FAIL: data.pak of $LABEL: $*"; exit 1; }
[ -s "$REF" ] || fail "the reference $REF is missing"
[ -f "$BUILD/$TOOL" ] || fail "$BUILD/$TOOL is missing (the build's content tool)"
fonts=""
for d in /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF \
         /usr/local/share/fonts /usr/share/fonts/truetype; do
  if [ -f "$d/DejaVuSans.ttf" ]; then fonts=$d; break; fi
done
[ -n "$fonts" ] || fail "the DejaVu fonts are not installed (fonts-dejavu-core)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/fonts"
cp "$fonts"/DejaVuSans.ttf "$fonts"/DejaVuSans-Bold.ttf "$fonts"/DejaVuSansMono.ttf "$WORK/fonts/" ||
  fail "cannot copy the fonts from $fonts"
t=$SECONDS
(cd "$WORK" && "${RUNNER[@]}" "$BUILD/$TOOL" --font-dir fonts data.pak >out.txt 2>err.txt) ||
  fail "the content tool failed: $(tr -d '\r' <"$WORK/err.txt" | tail -3)"
[ -s "$WORK/data.pak" ] || fail "the content tool wrote no data.pak"
want=$(sha256sum <"$REF" | cut -d' ' -f1)
got=$(sha256sum <"$WORK/data.pak" | cut -d' ' -f1)
if [ "$got" != "$want" ]; then
  echo "FAIL: data.pak of $LABEL differs from $REF:"
  echo "  sha256 $got ($(stat -c %s "$WORK/data.pak") bytes), the reference $want ($(stat -c %s "$REF") bytes)"
  # Which files of the pack differ (the zip's directory names their CRCs).
  if command -v unzip >/dev/null; then
    entries() { unzip -v "$1" | awk 'NF == 8 && length($7) == 8 && $7 ~ /^[0-9a-f]+$/ { print $8, $7 }'; }
    changed=$(diff <(entries "$REF") <(entries "$WORK/data.pak") | awk '$1 == ">" { print $2 }')
    echo "  files that differ ($(echo "$changed" | grep -c .) of $(entries "$REF" | wc -l)):" \
      $(echo "$changed" | head -40)
  fi
  exit 1
fi
echo "data.pak: $LABEL's content tool writes the reference's bytes ($(stat -c %s "$REF") bytes," \
  "sha256 ${want:0:16}..., $((SECONDS - t)) s)"
