#!/bin/bash
# vormark-inspect on the LWO2 corpus: our loader's triangle counts agree with
# an independent reader (Debian's assimp, which also fans every polygon into
# triangles) on the files made of triangles, quads and pentagons, and the
# files outside the supported subset are refused with a failure status.
# Usage: scene_inspect.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
corpus="$(cd "$(dirname "$0")/../../.." && pwd)/shared/corpus/lwo2"
[ -d "$corpus" ] || { echo "SKIP: the shared corpus is not present"; exit 0; }
command -v assimp >/dev/null || { echo "SKIP: assimp (assimp-utils) is not installed"; exit 0; }
inspect="$build/vormark-inspect"
fail=0

for f in rifle.lwo boxuv.lwo uvtest.lwo box_2uv_1unused.lwo earth_uv_cylindrical_y.lwo \
         earth_planar_x.lwo sphere_with_mat_gloss_10pc.lwo ModoExport_vertNormals.lwo \
         transparency.lwo CellShader.lwo simple_cube.lwo box5-ngon.lwo; do
  ours=$("$inspect" "$corpus/$f" 2>/dev/null | awk '$1 == "points" { print $6 }')
  theirs=$(assimp info "$corpus/$f" 2>/dev/null | awk '$1 == "Faces:" { print $2 }')
  if [ -z "$ours" ] || [ "$ours" != "$theirs" ]; then
    echo "FAIL: $f: vormark-inspect ${ours:-nothing}, assimp ${theirs:-nothing} triangles"
    fail=1
  else
    echo "ok: $f $ours triangles"
  fi
done

line=$("$inspect" "$corpus/rifle.lwo" 2>/dev/null | grep '^points')
[ "$line" = "points 337 vertices 337 triangles 572 surfaces 1" ] \
  || { echo "FAIL: rifle.lwo summary '$line'"; fail=1; }
"$inspect" "$corpus/boxuv.lwo" 2>/dev/null \
  | grep -qx 'surface boxSurface triangles 12 uv Texture image boxuv.png' \
  || { echo "FAIL: boxuv.lwo surface line"; fail=1; }

for f in LWOB_sphere_with_mat_gloss_10pc.lwo LWO3_box0.lwo invalid_empty.lwo hierarchy.lwo \
         Subdivision.lwo; do
  if out=$("$inspect" "$corpus/$f" 2>/dev/null); then
    echo "FAIL: $f was not refused"; fail=1
  elif ! grep -q 'error' <<<"$out"; then
    echo "FAIL: $f refused without an error line"; fail=1
  else
    echo "ok: $f refused"
  fi
done

# A motion file and two scene descriptions written here.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/move.mot" <<'PY'
import struct, sys
keys = [(0, (1, 2, 3)), (30, (4, 5, 6))]
out = b"SMOT" + struct.pack("<iii", 2, len(keys), 0)
for t, pos in keys:
    out += struct.pack("<i", t) + struct.pack("<3f", *pos) + struct.pack("<3f", 0, 90, 0)
    out += struct.pack("<3f", 1, 1, 1) + bytes(36) + bytes(16)
open(sys.argv[1], "wb").write(out)
PY
printf '<demo>\r\n<scene>\r\n<CreateSphere name="ball" radius="1" slices="8"/>\r\n<object name="o" mesh="ball" motion="move.mot">\r\n</object>\r\n<camera>\r\n<key time="1" pos_x="2" fov="40"/>\r\n</camera>\r\n</scene>\r\n</demo>\r\n' >"$work/scene.xml"
printf '<demo>\r\n<CreateSphere name="ball" radius="0" slices="8"/>\r\n</demo>\r\n' >"$work/bad.xml"

expect() {  # FILE, then the exact lines vormark-inspect must print after the file name
  local file=$1; shift
  local want got
  want=$(printf '%s\n' "$(basename "$file")" "$@")
  got=$(cd "$work" && "$inspect" "$(basename "$file")" 2>/dev/null) \
    || { echo "FAIL: $file refused"; fail=1; return; }
  if [ "$got" != "$want" ]; then
    echo "FAIL: $file printed:"; echo "$got"; fail=1
  else
    echo "ok: $(basename "$file")"
  fi
}
expect "$work/move.mot" "motion keys 2" "first time 0 pos 1 2 3 rot 0 90 0 scale 1 1 1" \
  "last time 30 pos 4 5 6 rot 0 90 0 scale 1 1 1"
expect "$work/scene.xml" "mesh ball vertices 72 triangles 64" "object o mesh ball keys 6" \
  "camera keys 2"
if (cd "$work" && "$inspect" bad.xml >/dev/null 2>&1); then
  echo "FAIL: bad.xml was not refused"; fail=1
else
  echo "ok: bad.xml refused"
fi
# A refused description is reported with its line and the loader's message,
# and the inspector goes on with the next file (in the same process).
want=$(printf '%s\n' bad.xml "  error: refused by the scene loader at line 2: Error in XML: ball has incorrect radius" \
  scene.xml "mesh ball vertices 72 triangles 64" "object o mesh ball keys 6" "camera keys 2")
rc=0
got=$(cd "$work" && "$inspect" bad.xml scene.xml 2>/dev/null) || rc=$?
if [ $rc -ne 1 ] || [ "$got" != "$want" ]; then
  echo "FAIL: bad.xml then scene.xml: status $rc, printed:"; echo "$got"; fail=1
else
  echo "ok: bad.xml refused with its line, scene.xml still read"
fi
exit $fail
