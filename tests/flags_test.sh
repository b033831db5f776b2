#!/bin/bash
# One arithmetic on every machine, read from the build's own commands:
#   - every compile command has -ffp-contract=off (the last fp-contract flag
#     wins) and none has a value-changing float flag or native tuning;
#   - no link command has a value-changing float flag either: given to the
#     link, -ffast-math, -Ofast, -funsafe-math-optimizations or -mdaz-ftz make
#     GCC add crtfastmath.o, which turns on flush-to-zero and denormals-are-zero
#     for the whole process, whatever the objects were compiled with;
#   - the third-party libraries of a cross build were compiled without them
#     (their prefix's manifest.txt).
# Works for every build: build/, build-arm64/, build-win/, build-wasm/ (each
# port's test script runs it on its own build). Link commands come from
# CMake's link.txt files (Makefile generators) or `ninja -t commands`.
#
#   bash tests/flags_test.sh BUILD_DIR
set -uo pipefail
BUILD=${1:?build folder}
[ -f "$BUILD/compile_commands.json" ] || { echo "flags: $BUILD/compile_commands.json is missing"; exit 1; }
python3 - "$BUILD" <<'PY'
import json, os, re, shlex, subprocess, sys

build = sys.argv[1]
# Flags that change what a float operation gives, or tune code to the
# building machine.
FORBIDDEN = {"-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-ffinite-math-only",
             "-fassociative-math", "-freciprocal-math", "-fno-signed-zeros", "-mdaz-ftz",
             "-march=native", "-mtune=native", "-mcpu=native"}

def bad_flags(args):
    found = [a for a in args if a in FORBIDDEN]
    found += [a for a in args if a.startswith("-ffp-contract=") and a != "-ffp-contract=off"]
    return found

def expand(args, cwd):
    # Response files (@file) hold flags and objects too: read them.
    out = []
    for a in args:
        path = os.path.join(cwd, a[1:]) if a.startswith("@") else None
        if path and os.path.isfile(path):
            out += shlex.split(open(path).read())
        else:
            out.append(a)
    return out

bad = []
entries = json.load(open(os.path.join(build, "compile_commands.json")))
for e in entries:
    args = e.get("arguments") or shlex.split(e["command"])
    args = expand(args, e.get("directory", build))
    name = e["file"]
    last = [a for a in args if a.startswith("-ffp-contract=")]
    if not last or last[-1] != "-ffp-contract=off":
        bad.append(f"{name}: compiled without -ffp-contract=off last"
                   + (f" (last: {last[-1]})" if last else ""))
    bad += [f"{name}: compiled with {a}" for a in bad_flags(args)]

# Link commands: a Makefile generator writes each target's into link.txt (the
# archiver's lines of static libraries too, which carry no such flags).
# CMake lists every target's folder in TargetDirectories.txt (a walk of the
# whole build would wander into a wine prefix's thousands of files).
links = []
dirs_file = os.path.join(build, "CMakeFiles", "TargetDirectories.txt")
target_dirs = open(dirs_file).read().split() if os.path.isfile(dirs_file) else []
for path in sorted(os.path.join(d, "link.txt") for d in target_dirs):
    if not os.path.isfile(path):
        continue
    target = os.path.basename(os.path.dirname(path)).removesuffix(".dir")
    # link.txt runs in the target's build folder, two levels above it.
    cwd = os.path.dirname(os.path.dirname(os.path.dirname(path)))
    for line in open(path):
        if line.strip():
            links.append((target, expand(shlex.split(line), cwd)))
if not links and os.path.isfile(os.path.join(build, "build.ninja")):
    out = subprocess.run(["ninja", "-C", build, "-t", "commands"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        args = shlex.split(line)
        if "-c" not in args and "-o" in args:
            links.append((args[args.index("-o") + 1], expand(args, build)))
if not links:
    bad.append("no link commands found (no link.txt or build.ninja)")
programs = 0
for target, args in links:
    if "-o" in args:
        programs += 1
    bad += [f"{target}: linked with {a}" for a in bad_flags(args)]

# A cross build's third-party libraries: the flags their build recorded.
cache = os.path.join(build, "CMakeCache.txt")
prefixes = []
if os.path.isfile(cache):
    for line in open(cache):
        m = re.match(r"VORMARK_(CONTENT_)?DEPS_PREFIX:\w+=(.+)$", line.strip())
        if m:
            prefixes.append(m.group(2))
for prefix in prefixes:
    manifest = os.path.join(prefix, "manifest.txt")
    if not os.path.isfile(manifest):
        bad.append(f"{prefix}: no manifest.txt to read the libraries' flags from")
        continue
    for line in open(manifest):
        if line.startswith(("CFLAGS:", "CXXFLAGS:")):
            flags = line.split(":", 1)[1].split()
            bad += [f"{manifest}: {line.split(':')[0]} has {a}" for a in bad_flags(flags)]
            if "-ffp-contract=off" not in flags:
                bad.append(f"{manifest}: {line.split(':')[0]} without -ffp-contract=off")

for b in bad[:20]:
    print("flags:", b)
if bad:
    print(f"flags: {len(bad)} problems in {build}")
    sys.exit(1)
print(f"flags: {build}: all {len(entries)} files compiled with -ffp-contract=off, none with "
      f"fast-math or native tuning; {len(links)} link commands ({programs} programs) "
      f"without fast-math" + (f"; {len(prefixes)} library prefixes built without it" if prefixes else ""))
PY
