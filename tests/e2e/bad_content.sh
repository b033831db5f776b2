#!/bin/bash
# Damaged content end to end: each content file of the pack, damaged in the
# ways that fit its kind, is put as a loose file (which wins over the pack)
# into a folder holding data.pak, and the offline renderer runs three
# seconds of the show at 320x240. It must either go on (status 0, the
# part's fallback for what it could not load) or stop with a message naming
# the file and a non-zero status (1, or 255 for the exit(-1) that follows an
# error in a scene description) - never a signal, a hang or a sanitizer
# report.
#
#   bash tests/e2e/bad_content.sh BUILD_DIR [FILE...]
#
# Without FILE every file of the pack is damaged: every kind for the scene
# descriptions, meshes and the module, one kind per image and motion file
# in turn plus every kind for two of each. BAD_CONTENT_JOBS runs (default
# 2) go at the same time.
set -uo pipefail
BUILD=$(cd "${1:-build}" && pwd)
shift || true
CAPTURE=$BUILD/vormark-capture
PAK=$BUILD/data.pak
[ -x "$CAPTURE" ] || { echo "FAIL: $CAPTURE is missing"; exit 1; }
[ -f "$PAK" ] || { echo "FAIL: $PAK is missing"; exit 1; }
command -v unzip >/dev/null || { echo "SKIP: unzip is not installed"; exit 0; }
JOBS=${BAD_CONTENT_JOBS:-2}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# damage KIND IN OUT and kinds_of FILE.
source "$(cd "$(dirname "$0")" && pwd)/lib/damage.sh"

# The table of cases: "file kind" lines.
CASES=$WORK/cases
: >"$CASES"
FILES=("$@")
[ ${#FILES[@]} -eq 0 ] && mapfile -t FILES < <(unzip -Z1 "$PAK")
declare -A seen
for f in "${FILES[@]}"; do
    kinds=($(kinds_of "$f"))
    [ ${#kinds[@]} -eq 0 ] && continue
    case $f in
        *.png | *.mot)
            ext=${f##*.}
            count=${seen[$ext]:-0}
            seen[$ext]=$((count + 1))
            if [ $# -gt 0 ] || [ "$count" -lt 2 ]; then
                for k in "${kinds[@]}"; do echo "$f $k" >>"$CASES"; done
            else
                echo "$f ${kinds[$((count % ${#kinds[@]}))]}" >>"$CASES"
            fi
            ;;
        *) for k in "${kinds[@]}"; do echo "$f $k" >>"$CASES"; done ;;
    esac
done

# run_case FILE KIND: prints "PASS ..." or "FAIL ...".
run_case() {
    local file=$1 kind=$2 dir
    dir=$(mktemp -d "$WORK/run.XXXXXX")
    ln -s "$PAK" "$dir/data.pak"
    unzip -p "$PAK" "$file" >"$dir/original"
    if ! damage "$kind" "$dir/original" "$dir/$file" 2>"$dir/damage.err"; then
        echo "FAIL $file $kind: could not damage it: $(cat "$dir/damage.err")"
        return
    fi
    rm -f "$dir/original"
    (cd "$dir" && timeout -k 5 120 "$CAPTURE" --seconds 3 --size 320x240 >out.txt 2>&1)
    local rc=$?
    local why=""
    if grep -qE 'Sanitizer|runtime error:' "$dir/out.txt"; then
        why="sanitizer report"
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        why="hang (killed after 120 s)"
    elif [ "$rc" -gt 128 ] && [ "$rc" -lt 255 ]; then
        why="crash (status $rc, signal $((rc - 128)))"
    elif [ "$rc" -ne 0 ] && ! grep -qF "$file" "$dir/out.txt"; then
        why="status $rc without a message naming $file"
    fi
    if [ -n "$why" ]; then
        echo "FAIL $file $kind: $why; output:"
        grep -v '^SYNC!' "$dir/out.txt" | tail -8 | sed 's/^/    /'
    else
        local msg
        msg=$(grep -v '^SYNC!' "$dir/out.txt" | grep -F "$file" | head -1 | cut -c1-100)
        echo "PASS $file $kind: status $rc${msg:+: $msg}"
    fi
    rm -rf "$dir"
}
export -f damage run_case
export PAK CAPTURE WORK

echo "bad content: $(wc -l <"$CASES") cases"
xargs -P "$JOBS" -L 1 bash -c 'run_case "$0" "$1"' <"$CASES" >"$WORK/results"
sort "$WORK/results"
pass=$(grep -c '^PASS' "$WORK/results")
failed=$(grep -c '^FAIL' "$WORK/results")
echo "bad content: $pass passed, $failed failed"
[ "$failed" -eq 0 ] || { echo "FAIL: damaged content crashed, hung or stopped without naming the file"; exit 1; }
echo "PASS: every damaged content file either played on or stopped naming the file"
