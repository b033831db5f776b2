#!/bin/bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each of them
# for a while, seeded with the test corpus, the content of build/data.pak and
# the saved crash inputs of fuzz/regressions.
#
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 8 (seven targets: about a minute in all).
# TARGET is one of: datapack memline png lwo2 motion scene_xml xm_sync
# (all by default). Environment:
#   FUZZ_BUILD_DIR  build folder (default build-fuzz)
#   FUZZ_JOBS       targets run at the same time (default 1)
#   FUZZ_PAK        content pack to take seeds from (default build/data.pak)
# The corpus each target grows is kept in FUZZ_BUILD_DIR/fuzz-work/<target>
# for the next run. A crash, leak, timeout or out-of-memory stops that
# target, its input is left in fuzz-work/<target>/artifacts and the script
# ends with status 1; save the input under fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_PER_TARGET=${1:-8}
shift || true
ALL_TARGETS="datapack memline png lwo2 motion scene_xml xm_sync"
TARGETS=${*:-$ALL_TARGETS}
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${FUZZ_JOBS:-1}
PAK=${FUZZ_PAK:-$ROOT/build/data.pak}
CORPUS=${VORMARK_CORPUS_DIR:-$ROOT/../shared/corpus}
WORK=$BUILD/fuzz-work

echo "fuzz: building the targets in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DVORMARK_FUZZ=ON -DVORMARK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target fuzzers >/dev/null

# Seeds, made afresh on every run (never committed).
SEEDS=$WORK/seeds
rm -rf "$SEEDS"
for t in $ALL_TARGETS; do mkdir -p "$SEEDS/$t"; done
copy_small() {  # copy_small DEST MAXBYTES FILES...
    local dest=$1 max=$2
    shift 2
    for f in "$@"; do
        [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$max" ] && cp "$f" "$dest/" || true
    done
}
if [ -d "$CORPUS" ]; then
    copy_small "$SEEDS/png" 20000 "$CORPUS"/png/*.png "$CORPUS"/lwo2/*.png
    copy_small "$SEEDS/lwo2" 30000 "$CORPUS"/lwo2/*.lwo
    copy_small "$SEEDS/xm_sync" 20000 "$CORPUS"/xm/*.xm
    copy_small "$SEEDS/datapack" 20000 "$CORPUS"/zip/*
    copy_small "$SEEDS/memline" 8000 "$CORPUS"/lwo2/*.md "$CORPUS"/SOURCES.md
fi
if [ -f "$PAK" ]; then
    pak_entry() { unzip -p "$PAK" "$1"; }
    pak_size() { unzip -l "$PAK" "$1" | awk 'NR == 4 { print $1 }'; }
    for name in $(unzip -Z1 "$PAK"); do
        size=$(pak_size "$name")
        case $name in
            *.xml) pak_entry "$name" >"$SEEDS/memline/$name" ;;
            *.mot) pak_entry "$name" >"$SEEDS/motion/$name" ;;
            *.lwo) [ "$size" -le 30000 ] && pak_entry "$name" >"$SEEDS/lwo2/$name" || true ;;
            *.png) [ "$size" -le 8000 ] && pak_entry "$name" >"$SEEDS/png/$name" || true ;;
        esac
    done
    # Scene descriptions bundled with the small files they name.
    for xml in $(unzip -Z1 "$PAK" | grep '\.xml$'); do
        out=$SEEDS/scene_xml/$xml
        pak_entry "$xml" >"$out"
        for ref in $(pak_entry "$xml" | grep -o '\(filename\|motion\)="[^"]*"' | cut -d'"' -f2 | sort -u); do
            size=$(pak_size "$ref")
            if [ -n "$size" ] && [ "$size" -le 8000 ]; then
                printf '@@%s\n' "$ref" >>"$out"
                pak_entry "$ref" >>"$out"
                printf '\n' >>"$out"
            fi
        done
    done
    # A small archive of a few of the pack's files, stored and deflated.
    tmp=$(mktemp -d)
    (cd "$tmp" && unzip -q "$PAK" scene03.xml crystcam.mot envmap10_6.png &&
        zip -q -0 "$SEEDS/datapack/stored.zip" scene03.xml crystcam.mot &&
        zip -q -9 "$SEEDS/datapack/deflated.zip" scene03.xml crystcam.mot envmap10_6.png)
    rm -rf "$tmp"
else
    echo "fuzz: $PAK not found, seeding from the corpus only"
fi
printf 'a\r\nb\nc\r\n\r\n' >"$SEEDS/memline/lines.txt"
printf '<demo><scene><CreateSphere name="s" radius="2" slices="8"/><object name="o" mesh="s"><key time="1" pos_x="2" alpha="0.5"/></object><camera><key time="0" fov="40"/></camera></scene></demo>\n' \
    >"$SEEDS/scene_xml/sphere.xml"

run_target() {
    local t=$1 dir=$WORK/$1
    mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/scratch"
    local args=(-max_total_time="$SECONDS_PER_TARGET" -close_fd_mask=3 -print_final_stats=1
                -timeout=10 -rss_limit_mb=2048 -max_len=32768
                -artifact_prefix="$dir/artifacts/")
    [ -f "$ROOT/fuzz/$t.dict" ] && args+=(-dict="$ROOT/fuzz/$t.dict")
    local dirs=("$dir/corpus" "$SEEDS/$t")
    [ -d "$ROOT/fuzz/regressions/$t" ] && dirs+=("$ROOT/fuzz/regressions/$t")
    if (cd "$dir/scratch" && VORMARK_FUZZ_SCRATCH="$dir/scratch" \
            nice -n 10 "$BUILD/fuzz/fuzz_$t" "${args[@]}" "${dirs[@]}" </dev/null >"$dir/log" 2>&1); then
        local stats
        stats=$(grep -E '^#[0-9]+.*(DONE|INITED)' "$dir/log" | tail -1 | sed 's/  */ /g')
        echo "fuzz: $t ok: $stats; $(grep -m1 'stat::number_of_executed_units' "$dir/log" | awk '{print $2}') executions"
        return 0
    fi
    echo "fuzz: $t FAILED, log $dir/log, input in $dir/artifacts:"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$dir/log" | head -10
    return 1
}

status=0
pids=()
for t in $TARGETS; do
    run_target "$t" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$JOBS" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
