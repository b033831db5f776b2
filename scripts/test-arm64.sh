#!/bin/bash
# The Linux arm64 build, made on this machine and run under qemu-user:
#   1. sets up the cross compiler, the arm64 libraries (Debian multiarch) and
#      qemu (scripts/deps/arm64.sh), and builds into build-arm64/ with
#      cmake/toolchain-aarch64.cmake, using the host build's data.pak;
#   2. its compile and link commands pass tests/flags_test.sh; the content
#      generator built for arm64 must write the same data.pak, byte for byte,
#      as the host's (tests/check_pak.sh);
#   3. the whole unit suite runs under qemu-aarch64;
#   4. the show's frame digests and soundtrack must be the ones recorded in
#      tests/digests/ (tests/check_digests.sh), as for the x86-64 build, with
#      1, 2, 3 and 4 drawing threads (VORMARK_THREADS);
#   5. so must the elementary functions' bits (vormark-fmath-digest against
#      tests/digests/fmath.txt);
#   6. a moment reached by --from gives the recorded frames too
#      (tests/check_seek.sh, one row: the wobble just after a trigger).
#
#   bash scripts/test-arm64.sh [HOST_BUILD_DIR]     (default build/, built first)
#
# Programs run as `timeout -s KILL N qemu-aarch64 ./prog`: without -L (the
# multiarch loader finds the arm64 libraries; with -L an SDL program spins
# forever) and killed with SIGKILL (qemu ignores SIGTERM). Environment:
# ARM64_BUILD_DIR (build-arm64), ARM64_TIMEOUT (seconds per program, 3600:
# a hang guard, far beyond a run on a busy machine), ARM64_JOBS (2), and DIGEST_SIZES / DIGEST_SECONDS as tests/check_digests.sh
# takes them.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
HOST=$(cd "${1:-build}" && pwd)
ARM=${ARM64_BUILD_DIR:-$ROOT/build-arm64}
QEMU=(timeout -s KILL "${ARM64_TIMEOUT:-3600}" qemu-aarch64)
JOBS=${ARM64_JOBS:-2}
T0=$SECONDS
say() { echo "arm64: $*"; }

[ -f "$HOST/data.pak" ] || { say "FAIL: $HOST/data.pak is missing (build the host first)"; exit 1; }
bash scripts/deps/arm64.sh >/dev/null || { say "FAIL: setting up the arm64 toolchain"; exit 1; }

mkdir -p "$ARM"
say "building into $ARM"
t=$SECONDS
cmake -S "$ROOT" -B "$ARM" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-aarch64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORMARK_BENCH=OFF -DVORMARK_TESTS=ON -DVORMARK_CONTENT=ON \
  -DVORMARK_INSPECT=OFF -DVORMARK_DATA_PAK="$HOST/data.pak" \
  >"$ARM/configure.log" 2>&1 || { tail -20 "$ARM/configure.log"; say "FAIL: configure"; exit 1; }
nice -n 5 cmake --build "$ARM" -j "$JOBS" --target vormark-capture vormark_tests vormark-content vormark-fmath-digest \
  >"$ARM/build.log" 2>&1 || { grep -E 'error|Error' "$ARM/build.log" | head -20; say "FAIL: build"; exit 1; }
file -b "$ARM/vormark-capture" | grep -q 'ARM aarch64' || { say "FAIL: vormark-capture is not an arm64 program"; exit 1; }
say "built in $((SECONDS - t)) s"

# The checks run two at a time (one qemu process per core): the generator
# beside the unit suite, then the two sizes of the show.
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT

check_pak() {
  PAK_LABEL="the arm64 build" bash tests/check_pak.sh "$HOST/data.pak" "$ARM" "${QEMU[@]}" |
    sed 's/^/arm64: /'
  return "${PIPESTATUS[0]}"
}

check_unit() {
  local t=$SECONDS
  # The tests that start the content tool start it under qemu too.
  if ! (cd "$ARM" && VORMARK_RUNNER=qemu-aarch64 "${QEMU[@]}" ./vormark_tests --gtest_brief=1 \
          >"$ARM/unit.log" 2>&1); then
    grep -E '^\[  FAILED  \]|Failure' "$ARM/unit.log" | head -30
    say "FAIL: unit tests under qemu (log: $ARM/unit.log)"
    return 1
  fi
  local skipped
  skipped=$(grep -A1 ': Skipped$' "$ARM/unit.log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c |
    sed 's/^ *//' | paste -sd';' -)
  say "unit tests: $(grep -E '^\[  PASSED  \]' "$ARM/unit.log")${skipped:+ (skipped: $skipped)} ($((SECONDS - t)) s)"
}

# pair NAME1 FUNCTION1... -- NAME2 FUNCTION2...: runs both at once, prints
# their output in order; fails if either does.
pair() {
  local a=() b=() rc=0
  while [ "$1" != -- ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  "${a[@]}" >"$LOGS/a.out" 2>&1 &
  local pa=$!
  "${b[@]}" >"$LOGS/b.out" 2>&1 &
  local pb=$!
  wait $pa || rc=1
  wait $pb || rc=1
  cat "$LOGS/a.out" "$LOGS/b.out"
  return $rc
}

status=0
t=$SECONDS
bash tests/fmath_digest_check.sh "$ARM/vormark-fmath-digest" "${QEMU[@]}" | sed 's/^/arm64: /'
[ "${PIPESTATUS[0]}" -eq 0 ] && say "elementary functions checked in $((SECONDS - t)) s" || status=1
# The arm64 build's compile and link commands, as tests/flags_test.sh checks
# the host's.
bash tests/flags_test.sh "$ARM" | sed 's/^/arm64: /'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
pair check_pak -- check_unit || status=1
SIZES=${DIGEST_SIZES:-320x240 640x480}
set -- $SIZES
# The whole show at each size with 2 and 4 drawing threads, then the first
# 30 s at 320x240 with 1 and 3: every number of threads gives the recorded
# frames here too.
if [ $# -eq 2 ]; then
  pair env DIGEST_SIZES="$1" VORMARK_THREADS=2 bash tests/check_digests.sh "$ARM" "${QEMU[@]}" -- \
       env DIGEST_SIZES="$2" VORMARK_THREADS=4 bash tests/check_digests.sh "$ARM" "${QEMU[@]}" || status=1
else
  DIGEST_SIZES="$SIZES" VORMARK_THREADS=2 bash tests/check_digests.sh "$ARM" "${QEMU[@]}" || status=1
fi
EXCERPT=${DIGEST_SECONDS:-30}
pair env DIGEST_SIZES=320x240 DIGEST_SECONDS="$EXCERPT" VORMARK_THREADS=1 \
       bash tests/check_digests.sh "$ARM" "${QEMU[@]}" -- \
     env DIGEST_SIZES=320x240 DIGEST_SECONDS="$EXCERPT" VORMARK_THREADS=3 \
       bash tests/check_digests.sh "$ARM" "${QEMU[@]}" || status=1

t=$SECONDS
SEEK_FRAMES=2470 SEEK_SIZES=320x240 SEEK_LABEL="the arm64 build" bash tests/check_seek.sh "$ARM" "${QEMU[@]}" |
  sed 's/^/arm64: /'
[ "${PIPESTATUS[0]}" -eq 0 ] && say "a moment reached by a jump checked in $((SECONDS - t)) s" || status=1

say "done in $((SECONDS - T0)) s"
exit $status
