#!/bin/bash
# Two independent players agree with ours on the soundtrack: openmpt123
# renders demo03b.xm to a file whose length is within one second of the
# duration vormark-inspect reports (libxmp, as the demo plays it), and xmp
# loads it without a complaint.
# Usage: music_players.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$build/data.pak" "$work/demo03b.xm" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    open(sys.argv[2], "wb").write(z.read("demo03b.xm"))
PY

ours=$("$build/vormark-inspect" "$work/demo03b.xm" | awk '$1 == "duration" { print $2 }')
[ -n "$ours" ] || { echo "FAIL: vormark-inspect printed no duration"; exit 1; }

(cd "$work" && openmpt123 --render --no-float --samplerate 44100 -q demo03b.xm) \
    || { echo "FAIL: openmpt123 could not render the module"; exit 1; }
theirs=$(soxi -D "$work/demo03b.xm.wav")
echo "duration: ours $ours s, openmpt123 $theirs s"
python3 -c "import sys; sys.exit(0 if abs($ours - $theirs) <= 1.0 else 1)" \
    || { echo "FAIL: the lengths differ by more than one second"; exit 1; }

# openmpt123's rendering never clips either.
peak=$(sox "$work/demo03b.xm.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
python3 -c "import sys; sys.exit(0 if $peak < 0.99 else 1)" \
    || { echo "FAIL: openmpt123's rendering peaks at $peak"; exit 1; }

if ! xmp --load-only -d null "$work/demo03b.xm" > "$work/xmp.log" 2>&1; then
    cat "$work/xmp.log"; echo "FAIL: xmp cannot load the module"; exit 1
fi
if grep -Eiq "error|warning|unsupported|invalid|corrupt" "$work/xmp.log"; then
    cat "$work/xmp.log"; echo "FAIL: xmp complains"; exit 1
fi
grep -q "Module type  : .*XM" "$work/xmp.log" || { cat "$work/xmp.log"; echo "FAIL: xmp did not take it for an XM"; exit 1; }
echo "PASS"
