#!/bin/bash
# Runs the whole show through the offline renderer at 1280x1024 with one
# drawing thread and with one per core (VORMARK_THREADS), ROUNDS times each,
# alternating, and prints each part's mean frame time (the part's render of
# the whole frame, on the monotonic clock; PNG and video writing excluded) as
# a multiple of one whole-frame memcpy timed in the same run, the speed-up,
# the load time and the whole run's real-time factor (show time / wall time,
# load included). Each figure is the best of its rounds: on a shared machine
# the runs differ by a fifth from one minute to the next, and the best round
# is the one least disturbed. The speed-up is also given paired: each part
# played on its own (--from its first frame, --seconds to its last) with 1
# thread and right after with all cores, ROUNDS times, and the median of
# those ratios. Two runs of a few seconds back to back meet the same machine;
# a whole show later the 1-thread frame of one part had moved by half.
# Usage: bash bench/capture_stats.sh [BUILD_DIR] [FPS] [SIZE] [ROUNDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
FPS=${2:-60}
SIZE=${3:-1280x1024}
ROUNDS=${4:-3}
CORES=$(nproc)
cd "$BUILD"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
for round in $(seq "$ROUNDS"); do
  for threads in 1 "$CORES"; do
    start=$(date +%s.%N)
    VORMARK_THREADS=$threads ./vormark-capture --size "$SIZE" --fps "$FPS" --stats 2>/dev/null |
      grep -E '^(load_ms|threads|memcpy_ms|part )' >"$OUT/$threads.$round.txt"
    end=$(date +%s.%N)
    echo "wall $(awk "BEGIN{print $end - $start}")" >>"$OUT/$threads.$round.txt"
  done
done
# Each part's first frame and its frame count, from the first run.
awk '$1 == "part" { print $2, $5 }' "$OUT/1.1.txt" >"$OUT/frames"
for round in $(seq "$ROUNDS"); do
  first=0
  while read -r part frames; do
    from=$(awk "BEGIN{printf \"%.4f\", $first / $FPS}")
    to=$(awk "BEGIN{printf \"%.4f\", ($first + $frames) / $FPS}")
    first=$((first + frames))
    for threads in 1 "$CORES"; do
      VORMARK_THREADS=$threads ./vormark-capture --size "$SIZE" --fps "$FPS" --stats \
        --from "$from" --seconds "$to" 2>/dev/null |
        awk -v p="$part" -v t="$threads" -v r="$round" '$1 == "part" && $2 == p { print "pair", p, r, t, $7 }'
    done
  done <"$OUT/frames" >>"$OUT/pairs"
done
echo "== $SIZE at $FPS fps: mean frame time / one frame's memcpy, 1 thread and $CORES"
echo "   (best of $ROUNDS rounds each; paired: each part on its own, 1 thread and"
echo "   then $CORES, the median of $ROUNDS such ratios)"
awk -v fps="$FPS" -v cores="$CORES" -v rounds="$ROUNDS" '
  function best(table, key, v) { if (!((key) in table) || v < table[key]) table[key] = v }
  # The first ROUNDS files are the 1-thread runs, the next the all-cores
  # runs; then the pairs.
  FNR == 1 { file++; run = file <= rounds ? 1 : 2 }
  $1 == "pair" { each[((1, $3, $2) in each) ? 2 : 1, $3, $2] = $5; next }
  $1 == "memcpy_ms" { best(copy, run, $2) }
  $1 == "load_ms" { best(load, run, $2) }
  $1 == "wall" { best(wall, run, $2) }
  $1 == "part" { name[$2] = $3; best(mean, run SUBSEP $2, $7); frames[run, $2] = $5; seen[$2] = 1 }
  END {
    printf "%-4s %-11s %9s %9s %8s %7s\n", "part", "name", "1 thread", cores " threads", "speed-up", "paired"
    for (p = 0; p <= 10; p++) {
      if (!seen[p]) continue
      a = mean[1, p] / copy[1]; b = mean[2, p] / copy[2]
      # The paired speed-ups, sorted by insertion, and their median.
      k = 0
      for (r = 1; r <= rounds; r++) {
        if (!((2, r, p) in each) || each[2, r, p] <= 0) continue
        v = each[1, r, p] / each[2, r, p]
        for (j = k; j > 0 && sorted[j] > v; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = v; k++
      }
      med = k ? (k % 2 ? sorted[(k + 1) / 2] : (sorted[k / 2] + sorted[k / 2 + 1]) / 2) : 0
      printf "%-4d %-11s %8.1fx %8.1fx %7.2fx %6.2fx\n", p, name[p], a, b, (b > 0 ? mean[1, p] / mean[2, p] : 0), med
      shown[1] += frames[1, p]; shown[2] += frames[2, p]
    }
    printf "memcpy_ms  %9.4f %9.4f\n", copy[1], copy[2]
    printf "load_ms    %9.1f %9.1f\n", load[1], load[2]
    printf "real time  %8.1fx %8.1fx  (show time / wall time, load included)\n",
      shown[1] / fps / wall[1], shown[2] / fps / wall[2]
  }' "$OUT"/1.*.txt "$OUT/$CORES".*.txt "$OUT/pairs"
