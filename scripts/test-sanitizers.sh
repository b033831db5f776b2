#!/bin/bash
# The sanitizer runs, one command:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan):
#      the whole unit suite, and the saved fuzz inputs with it.
#   2. ThreadSanitizer build (build-tsan): the tests where another thread
#      is involved - the sync thread against the main loop, beat clocks,
#      real-time music delivery, the worker pool and the drawing in bands on
#      it - and the show's first 45 s captured with 4 drawing threads (its
#      frames checked against tests/digests/ as well), then 10 s written as
#      PNG files by the capture's frame writer.
#
#   bash scripts/test-sanitizers.sh [asan|tsan]...   (both by default)
#
# Environment: SANITIZE_ASAN_DIR, SANITIZE_TSAN_DIR (build folders),
# SANITIZE_JOBS (parallel tests, default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RUNS=${*:-asan tsan}
JOBS=${SANITIZE_JOBS:-2}
ASAN_DIR=${SANITIZE_ASAN_DIR:-$ROOT/build-asan}
TSAN_DIR=${SANITIZE_TSAN_DIR:-$ROOT/build-tsan}
# Tests that run code on more than one thread.
TSAN_TESTS='^(ConcurrencyTest|MusicPlayback|MusicRender|BeatClockTest|PartDispatch|Workers|BandedDrawing|BandedParts)\.'

build() {  # build DIR CMAKE_OPTION TARGET...
    local dir=$1 option=$2
    shift 2
    cmake -S "$ROOT" -B "$dir" -D"$option"=ON -DVORMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$dir" -j2 --target "$@" >/dev/null
}

status=0
for run in $RUNS; do
    start=$(date +%s)
    case $run in
        asan)
            echo "sanitizers: ASan + UBSan build in $ASAN_DIR"
            # The unit suite's ctest list also checks the elementary
            # functions' digest program, so it is built here too.
            build "$ASAN_DIR" VORMARK_SANITIZE vormark_tests vormark-fmath-digest
            # A failed allocation returns null, as the C library's does: the
            # start-up short of memory is tested for its message, not a report.
            export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=1
            export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
            (cd "$ASAN_DIR" && ctest -j "$JOBS" --output-on-failure -E '^e2e_') || status=1
            ;;
        tsan)
            echo "sanitizers: ThreadSanitizer build in $TSAN_DIR"
            build "$TSAN_DIR" VORMARK_TSAN vormark_tests vormark-capture
            export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
            (cd "$TSAN_DIR" && ctest -j "$JOBS" --output-on-failure -R "$TSAN_TESTS") || status=1
            # The show's first three parts on 4 drawing threads, their frames
            # checked, then frames written as PNG files by the capture's
            # writer thread. A race report ends the capture (halt_on_error),
            # which fails the check.
            VORMARK_THREADS=4 DIGEST_SIZES=320x240 DIGEST_SECONDS=45 DIGEST_LABEL="ThreadSanitizer, 4 threads" \
              bash "$ROOT/tests/check_digests.sh" "$TSAN_DIR" || status=1
            frames=$(mktemp -d)
            if (cd "$TSAN_DIR" && VORMARK_THREADS=4 ./vormark-capture --size 320x240 --fps 30 --seconds 10 \
                  --frames "$frames" --every 5 >/dev/null 2>"$frames/err"); then
              echo "sanitizers: the capture's frame writer wrote $(ls "$frames" | grep -c png) frames, no race"
            else
              tail -30 "$frames/err"
              echo "sanitizers: FAIL: the capture with its frame writer under ThreadSanitizer"
              status=1
            fi
            rm -rf "$frames"
            ;;
        *) echo "sanitizers: unknown run '$run' (asan or tsan)"; exit 2 ;;
    esac
    echo "sanitizers: $run took $(( $(date +%s) - start )) s"
done
exit $status
