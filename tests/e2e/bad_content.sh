#!/bin/bash
# Damaged content end to end: each content file of the pack, damaged in the
# ways that fit its kind, is put as a loose file (which wins over the pack)
# into a folder holding data.pak, and the offline renderer runs three
# seconds of the show at 320x240. It must either go on (status 0, the
# part's fallback for what it could not load) or stop with a message naming
# the file and a non-zero status (1, or 255 for the end that follows an
# error in a scene description) - never a signal, a hang or a sanitizer
# report. Some kinds of damage have one right outcome, checked as such (see
# expect_of): a named pipe or a folder in a content file's place is skipped
# with a message and the pack's entry is used; a description that does not
# parse, or names a file outside the content, stops with its reason (a
# motion named "..\evil.mot", "C:/windows/win.ini" or "Con.mot" is refused
# here as on Windows); 300,000 newscene elements before a content error stop
# with that error, not a crash (in the capture, and in the inspector, which
# releases the scenes and goes on); a mesh past the triangle limit is refused,
# also under a 2 GB address-space limit; the module cut in half or 100
# bytes short plays, saying how much is missing; and data.pak itself
# missing, empty, not a zip, truncated, cut 10 bytes short, with an entry
# name holding a NUL byte, a pipe or a folder is reported with its reason,
# while a zip64 repack of it plays normally.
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

# What a kind of damage must give: "any" (go on, or stop naming the file),
# or "ok|MUST|MUST_NOT" (status 0, the output matching MUST and not
# MUST_NOT), or "stop|MUST" (a non-zero status, not a signal, the output
# matching MUST and naming the file). Patterns are extended regular
# expressions; empty ones are not checked.
expect_of() {
    local file=$1 kind=$2 why
    if [ "$file" = data.pak ]; then
        case $kind in
            missing) why="not found" ;;
            empty) why="the file is empty" ;;
            not_zip) why="not a zip archive" ;;
            truncated) why="damaged or truncated zip archive \(its central directory is unreadable\)" ;;
            cut_end) why="truncated zip archive \(its end record is cut short\)" ;;
            fifo) why="it is a named pipe" ;;
            folder) why="it is a directory" ;;
            zip64) echo "ok||too large|damaged|not found|cannot be read"; return ;;
            nul_entry)
                echo "stop|Data pack data.pak: the entry intro\.xml\\\\0\.\.\. is skipped: its name holds a NUL byte"
                return ;;
        esac
        echo "stop|Data pack data.pak cannot be read: $why; only loose files are used"
        return
    fi
    if [ "$file" = demo03b.xm ]; then
        # Cut inside its samples (in half, or 100 bytes short): it plays,
        # saying how much is missing.
        case $kind in
            truncated) echo "ok|Vormark: demo03b\.xm is cut short: at least [0-9]+ bytes are missing \(the file has [0-9]+\); it plays without them"; return ;;
            cut_100) echo "ok|Vormark: demo03b\.xm is cut short: 100 bytes are missing \(the file has [0-9]+\); it plays without them"; return ;;
        esac
    fi
    case $kind in
        fifo) echo "ok|File $file is skipped: it is a named pipe" ;;
        folder) echo "ok|File $file is skipped: it is a directory" ;;
        split_tag) echo "ok||[Pp]arse error|Error in XML" ;;
        nul_byte) echo "stop|Error in XML: $file has a NUL byte at line 2" ;;
        newscene_first) echo "stop|Error in XML: $file <newscene> before any <object>" ;;
        outside_motion) echo "stop|Error in XML: $file <[a-z]+> names /etc/passwd: content names are relative" ;;
        motion_as=*)
            # Refused on every system: a content error naming the element.
            local name=${kind#motion_as=}
            echo "stop|Error in XML: $file <[a-z]+> names $(printf '%s' "${name//%5C/\\}" | sed 's/[].[\\*^$()+?{|]/\\&/g'): content names are relative" ;;
        deep_newscene) echo "stop|Error in XML:  No mesh with the name nomesh found! \(object x\)" ;;
        outside_mesh) echo "stop|Error in XML: $file <loadlwo> names \.\./[^ ]*: content names are relative" ;;
        blank) echo "stop|Error in XML: $file parse error at line 4: no element found" ;;
        many_triangles | huge_mesh) echo "stop|LWO2 $file refused: more than 65536 triangles" ;;
        *) echo "any" ;;
    esac
}

# The table of cases: "file kind" lines.
CASES=$WORK/cases
: >"$CASES"
FILES=("$@")
if [ ${#FILES[@]} -eq 0 ]; then
    mapfile -t FILES < <(unzip -Z1 "$PAK")
    FILES+=(data.pak)
fi
# The 40 MB mesh, once, under a 2 GB address-space limit.
if printf '%s\n' "${FILES[@]}" | grep -qx emblem.lwo; then echo "emblem.lwo huge_mesh" >>"$CASES"; fi
# 300,000 newscene elements before a content error, once.
if printf '%s\n' "${FILES[@]}" | grep -qx intro.xml; then echo "intro.xml deep_newscene" >>"$CASES"; fi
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

# run_case FILE KIND: prints "PASS ..." or "FAIL ...". A file name of
# data.pak damages the pack itself; the kinds fifo and folder put a named
# pipe or a folder in the file's place.
run_case() {
    local file=$1 kind=$2 dir made=0
    dir=$(mktemp -d "$WORK/run.XXXXXX")
    if [ "$file" = data.pak ]; then
        case $kind in
            missing) made=1 ;;
            fifo) mkfifo "$dir/data.pak" && made=1 ;;
            folder) mkdir "$dir/data.pak" && made=1 ;;
            zip64)
                if ! command -v zip >/dev/null; then
                    echo "PASS $file $kind: not tried, zip is not installed"
                    return
                fi ;;
        esac
        if [ "$made" -eq 0 ] && damage "$kind" "$PAK" "$dir/data.pak" 2>"$dir/damage.err"; then
            made=1
        fi
    else
        ln -s "$PAK" "$dir/data.pak"
        case $kind in
            fifo) mkfifo "$dir/$file" && made=1 ;;
            folder) mkdir "$dir/$file" && made=1 ;;
            *)
                unzip -p "$PAK" "$file" >"$dir/original"
                damage "$kind" "$dir/original" "$dir/$file" 2>"$dir/damage.err" && made=1
                rm -f "$dir/original" ;;
        esac
    fi
    if [ "$made" -ne 1 ]; then
        echo "FAIL $file $kind: could not damage it: $(cat "$dir/damage.err" 2>/dev/null)"
        return
    fi
    rm -rf "$dir/z" "$dir/repacked.zip"
    # The 40 MB mesh runs under a 2 GB address-space limit (a sanitizer
    # build reserves more than that for itself, so it runs without).
    local limit=unlimited
    if [ "$kind" = huge_mesh ] && ! ldd "$CAPTURE" | grep -q 'lib[at]san'; then limit=2097152; fi
    # A picture with a _320 twin is only loaded above 320x240.
    local size=320x240
    case $file in
        *_320.png) ;;
        *.png) unzip -Z1 "$PAK" | grep -qx "${file%.png}_320.png" && size=640x480 ;;
    esac
    (cd "$dir" && ulimit -v "$limit" && timeout -k 5 120 "$CAPTURE" --seconds 3 --size "$size" >out.txt 2>&1)
    local rc=$?
    local why="" mode must mustnot
    IFS='|' read -r mode must mustnot <<<"$(expect_of "$file" "$kind")"
    if grep -qE 'Sanitizer|runtime error:' "$dir/out.txt"; then
        why="sanitizer report"
    elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        why="hang (killed after 120 s)"
    elif [ "$rc" -gt 128 ] && [ "$rc" -lt 255 ]; then
        why="crash (status $rc, signal $((rc - 128)))"
    elif [ "$rc" -ne 0 ] && ! grep -qF "$file" "$dir/out.txt"; then
        why="status $rc without a message naming $file"
    elif [ "$mode" = ok ] && [ "$rc" -ne 0 ]; then
        why="status $rc where the show must go on"
    elif [ "$mode" = stop ] && [ "$rc" -eq 0 ]; then
        why="status 0 where the load must stop"
    elif [ -n "$must" ] && ! grep -qE -- "$must" "$dir/out.txt"; then
        why="no message matching '$must'"
    elif [ -n "$mustnot" ] && grep -qE -- "$mustnot" "$dir/out.txt"; then
        why="a message matching '$mustnot'"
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
export -f damage run_case expect_of
export PAK CAPTURE WORK

echo "bad content: $(wc -l <"$CASES") cases"
xargs -P "$JOBS" -L 1 bash -c 'run_case "$0" "$1"' <"$CASES" >"$WORK/results"
sort "$WORK/results"
pass=$(grep -c '^PASS' "$WORK/results")
failed=$(grep -c '^FAIL' "$WORK/results")
echo "bad content: $pass passed, $failed failed"
# The demo and the capture end without tearing the show down, so a scene
# chain is released only where a program goes on after a description: the
# inspector, which reports the error of the deep chain and takes the next
# file.
INSPECT=$BUILD/vormark-inspect
if [ -x "$INSPECT" ] && printf '%s\n' "${FILES[@]}" | grep -qx intro.xml; then
    dir=$(mktemp -d "$WORK/inspect.XXXXXX")
    unzip -p "$PAK" intro.xml >"$dir/original"
    damage deep_newscene "$dir/original" "$dir/intro.xml"
    (cd "$dir" && ln -s "$PAK" data.pak && timeout -k 5 120 "$INSPECT" intro.xml intro.xml >out.txt 2>&1)
    rc=$?
    want="error: refused by the scene loader at line [0-9]+: Error in XML:  No mesh with the name nomesh found!"
    if [ "$rc" -ne 1 ] || [ "$(grep -cE -- "$want" "$dir/out.txt")" -ne 2 ]; then
        echo "FAIL intro.xml deep_newscene in vormark-inspect: status $rc; output:"
        grep -v '^XML:' "$dir/out.txt" | tail -4 | sed 's/^/    /'
        failed=$((failed + 1))
    else
        echo "PASS intro.xml deep_newscene in vormark-inspect: status 1, the error twice"
    fi
fi
[ "$failed" -eq 0 ] || { echo "FAIL: damaged content crashed, hung or stopped without naming the file"; exit 1; }
echo "PASS: every damaged content file either played on or stopped naming the file"
