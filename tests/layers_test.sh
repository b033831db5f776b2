#!/bin/bash
# The layers only look down: base -> media, display -> render3d -> scene ->
# parts -> driver -> tools.
#  1. Every quoted include of every source file names its own folder or a
#     folder below it.
#  2. The build itself refuses an upward include: a probe that includes a
#     higher layer's header is compiled with the exact command line the build
#     uses for a file of the lower layer (from compile_commands.json), and
#     must fail; the same probe with a header of its own layer must compile.
#  3. Loaders return their errors and the driver decides: no object of the
#     libraries that load content or call the loaders (base, media, scene,
#     parts) calls exit, _Exit, _exit, quick_exit, abort or assert's failure
#     routine. (render3d is not checked: InitRenderer stops the program when
#     its polygon pool cannot be allocated at start-up.)
#
#   bash tests/layers_test.sh BUILD_DIR
set -uo pipefail
BUILD=${1:?build folder}
SRC=$(cd "$(dirname "$0")/.." && pwd)
cd "$SRC"

# What each folder may include (its own folder is always allowed).
declare -A BELOW=(
  [base]=""
  [media]="base"
  [display]="base"
  [render3d]="base media"
  [scene]="base media render3d"
  [parts]="base media render3d scene"
  [driver]="base media display render3d scene parts"
)
LAYERS="base media display render3d scene parts driver tools"
fail=0

for layer in "${!BELOW[@]}"; do
  allowed=" $layer ${BELOW[$layer]} "
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
    case $allowed in
      *" $target "*) ;;
      *) if [[ " $LAYERS " == *" $target "* ]]; then
           echo "upward include: $line"
           fail=1
         fi ;;
    esac
  done < <(grep -Hn '#include "[^"]*/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null)
done
[ $fail -eq 0 ] && echo "layers: every include looks down"

# The compile probes.
DB=$BUILD/compile_commands.json
if [ ! -f "$DB" ]; then
  echo "layers: $DB is missing (configure with CMAKE_EXPORT_COMPILE_COMMANDS)"
  exit 1
fi
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
# compile_as LAYER HEADER: compiles a probe that includes HEADER with the
# command line of the first source file of LAYER; prints the status.
compile_as() {
  local layer=$1 header=$2
  local probe=$probe_dir/probe_$layer.cpp
  printf '#include "%s"\nint probe_%s;\n' "$header" "$layer" >"$probe"
  python3 - "$DB" "$SRC/$layer/" "$probe" <<'PY'
import json, shlex, subprocess, sys
db, folder, probe = sys.argv[1:]
for entry in json.load(open(db)):
    if entry["file"].startswith(folder):
        args = shlex.split(entry["command"])
        # Replace the source and the output; only check the syntax.
        out = []
        skip = False
        for a in args:
            if skip:
                skip = False
                continue
            if a in ("-o", "-c"):
                skip = a == "-o"
                continue
            if a == entry["file"]:
                continue
            out.append(a)
        r = subprocess.run(out + ["-fsyntax-only", probe], cwd=entry["directory"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sys.exit(r.returncode)
sys.exit(3)
PY
}
while read -r layer own higher; do
  compile_as "$layer" "$own"
  rc=$?
  if [ $rc -ne 0 ]; then echo "layers: $layer cannot even include its own $own (status $rc)"; fail=1; fi
  compile_as "$layer" "$higher"
  rc=$?
  if [ $rc -eq 0 ]; then echo "layers: $layer compiled an include of $higher"; fail=1; fi
  if [ $rc -eq 3 ]; then echo "layers: no compile command for $layer"; fail=1; fi
done <<'PROBES'
base base/image.h media/compose.h
media media/png.h display/display.h
media media/png.h driver/demo.h
display display/convert.h media/png.h
render3d render3d/raster.h scene/scene.h
scene scene/scene.h parts/part_table.h
parts parts/part_table.h driver/demo.h
driver driver/demo.h tools/capture/wav.h
PROBES
if [ $fail -eq 0 ]; then
  echo "layers: upward includes are refused by the build"
fi

# The process-ending calls, by the undefined symbols of each library's objects.
ends=0
for layer in base media scene parts; do
  lib=$BUILD/$layer/libvormark_$layer.a
  if [ ! -f "$lib" ]; then
    echo "layers: $lib is missing (build the library first)"
    fail=1
    continue
  fi
  while read -r where; do
    echo "layers: $where ends the program; only the driver may"
    ends=1
  done < <(nm -A -u "$lib" 2>/dev/null |
           awk '$NF ~ /^(exit|_Exit|_exit|quick_exit|abort|__assert_fail)$/ { print $1, $NF }')
done
if [ $ends -eq 0 ]; then
  echo "layers: base, media, scene and parts never end the program"
else
  fail=1
fi
exit $fail
