#!/bin/bash
# Damaged content and a wrong command line under node: the offline renderer
# compiled to WebAssembly (build-wasm/vormark-capture.js) ends each case of
# the table with the native build's status and the same line naming the
# problem - names that would leave the content on some system (a content
# error), 300,000 newscene elements before a content error, a pack whose end
# record is cut or whose entry name holds a NUL byte, and numbers on the
# command line that are not exactly numbers - and writes its progress into
# the file stderr goes to in plain lines, without a terminal's carriage
# returns.
#
#   bash tests/web/node_bad_content.sh [BUILD_WASM_DIR] [NATIVE_BUILD_DIR]
set -uo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WASM=$(cd "${1:-$SRC/build-wasm}" && pwd)
NATIVE=$(cd "${2:-$SRC/build}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$WASM/vormark-capture.js" ] || fail "$WASM/vormark-capture.js is missing (bash scripts/web.sh builds it)"
[ -x "$NATIVE/vormark-capture" ] || fail "$NATIVE/vormark-capture is missing"
source "$SRC/tests/e2e/lib/damage.sh"
export NODE_OPTIONS=--no-experimental-fetch
PAK=$NATIVE/data.pak
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
unzip -p "$PAK" emblem.mot >"$WORK/evil.mot"

# "FILE KIND" damages FILE (data.pak: the pack itself) as KIND; "args ..."
# runs with those arguments on the intact content. The line that must come
# from both builds follows the "|".
CASES=(
  "intro.xml motion_as=..%5Cevil.mot|Error in XML: intro.xml <object> names ..\\evil.mot: content names are relative"
  "intro.xml motion_as=../evil.mot|Error in XML: intro.xml <object> names ../evil.mot: content names are relative"
  "intro.xml motion_as=C:/windows/win.ini|Error in XML: intro.xml <object> names C:/windows/win.ini: content names are relative"
  "intro.xml motion_as=NUL.mot|Error in XML: intro.xml <object> names NUL.mot: content names are relative"
  "intro.xml motion_as=emblem.mot:stream|Error in XML: intro.xml <object> names emblem.mot:stream: content names are relative"
  "intro.xml deep_newscene|Error in XML:  No mesh with the name nomesh found! (object x)"
  "intro.xml motion_as=/etc/passwd|Error in XML: intro.xml <object> names /etc/passwd: content names are relative"
  "data.pak cut_end|Data pack data.pak cannot be read: truncated zip archive (its end record is cut short)"
  "data.pak nul_entry|Data pack data.pak: the entry intro.xml\\0... is skipped: its name holds a NUL byte"
  "args --fps 30abc|vormark-capture: --fps takes a whole number"
  "args --fps 2e1|vormark-capture: --fps takes a whole number"
  "args --every 99999999999|vormark-capture: --every takes a whole number"
  "args --size 320x240junk|vormark-capture: --size takes WxH"
  "args --seconds inf|vormark-capture: --seconds takes a decimal number"
  # The intact show: its progress goes into the file in plain lines.
  "args --fps 10|show time"
)
bad=0
n=0
for c in "${CASES[@]}"; do
  what=${c%%|*}
  line=${c#*|}
  read -r file kind <<<"$what"
  n=$((n + 1))
  dir=$WORK/case$n
  mkdir -p "$dir"
  args=(--seconds 1 --size 320x240)
  if [ "$file" = args ]; then
    ln -s "$PAK" "$dir/data.pak"
    read -r -a extra <<<"$kind"
    args+=("${extra[@]}")
  elif [ "$file" = data.pak ]; then
    damage "$kind" "$PAK" "$dir/data.pak" || fail "cannot damage data.pak as $kind"
  else
    ln -s "$PAK" "$dir/data.pak"
    unzip -p "$PAK" "$file" >"$dir/original" && damage "$kind" "$dir/original" "$dir/$file" ||
      fail "cannot damage $file as $kind"
    rm -f "$dir/original"
  fi
  (cd "$dir" && timeout -k 5 120 "$NATIVE/vormark-capture" "${args[@]}" >native.out 2>native.err)
  native_rc=$?
  (cd "$dir" && timeout -k 5 300 node "$WASM/vormark-capture.js" "${args[@]}" >node.out 2>node.err)
  node_rc=$?
  if [ "$node_rc" != "$native_rc" ]; then
    echo "  $what: status $node_rc under node, $native_rc native: $(grep -v '^frame' "$dir/node.err" | tail -2)"; bad=1
  elif ! grep -qF -- "$line" "$dir/native.err"; then
    echo "  $what: the native build gave no line '$line': $(tail -2 "$dir/native.err")"; bad=1
  elif ! grep -qF -- "$line" "$dir/node.err"; then
    echo "  $what: no line '$line' under node: $(grep -v '^frame' "$dir/node.err" | tail -2)"; bad=1
  elif grep -q $'\r' "$dir/node.err"; then
    # stderr is a file here: progress in plain lines, never a terminal's
    # carriage returns.
    echo "  $what: terminal progress (carriage returns) written into a file under node"; bad=1
  else
    echo "  $what: status $node_rc on both: $(grep -F -- "$line" "$dir/node.err" | head -1 | cut -c1-100)"
  fi
done
[ $bad -eq 0 ] || fail "damaged content or a wrong command line ends differently under node"
echo "PASS: ${#CASES[@]} cases end under node as in the native build"
