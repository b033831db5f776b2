#!/bin/bash
# One arithmetic on every machine: every file of the build is compiled with
# -ffp-contract=off and without -ffast-math, -Ofast, -march=native or
# -mtune=native (read from the build's own compile commands).
#
#   bash tests/flags_test.sh BUILD_DIR
set -uo pipefail
DB=${1:?build folder}/compile_commands.json
[ -f "$DB" ] || { echo "flags: $DB is missing"; exit 1; }
python3 - "$DB" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
bad = []
for e in entries:
    args = e.get("arguments") or e["command"].split()
    name = e["file"]
    if "-ffp-contract=off" not in args:
        bad.append(f"{name}: no -ffp-contract=off")
    for a in args:
        if a in ("-ffast-math", "-Ofast", "-march=native", "-mtune=native", "-funsafe-math-optimizations") \
                or a.startswith("-ffp-contract=") and a != "-ffp-contract=off":
            bad.append(f"{name}: {a}")
    # A later -ffp-contract wins over an earlier one.
    last = [a for a in args if a.startswith("-ffp-contract=")]
    if last and last[-1] != "-ffp-contract=off":
        bad.append(f"{name}: last fp-contract flag is {last[-1]}")
for b in bad[:20]:
    print("flags:", b)
if bad:
    print(f"flags: {len(bad)} problems in {len(entries)} compile commands")
    sys.exit(1)
print(f"flags: all {len(entries)} files compiled with -ffp-contract=off, none with fast-math or native tuning")
PY
