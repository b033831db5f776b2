# Compares two captures made with --frames frames --digest: folders A and B,
# each holding digest.txt ("frame N part P SHA256" lines, Unix line ends) and
# frames/frame-NNNNNN-partP-NAME.png. Source this file; needs ImageMagick.
#
# compare_captures A B: prints a table of the frames that differ (pixels that
# differ, largest difference and mean absolute difference per channel) and a
# summary line; returns non-zero when the frame lists or parts differ, when a
# frame is missing, or when any channel of a frame differs by 1 or more on
# average (of 255).

# png_difference A.png B.png: "pixels maxR maxG maxB meanR meanG meanB" of the
# absolute difference.
png_difference() {
  local pixels stats
  pixels=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
  stats=$(convert "$1" "$2" -compose difference -composite -channel RGB -separate \
    -format "%[fx:round(maxima*255)] %[fx:mean*255]\n" info:) || return 1
  echo "${pixels%% *} $(echo "$stats" | awk '{m[NR]=$1; a[NR]=$2}
    END {printf "%d %d %d %.3f %.3f %.3f", m[1], m[2], m[3], a[1], a[2], a[3]}')"
}

compare_captures() {
  local a=$1 b=$2 n part hash other_part other_hash png diff total=0 same=0 differ=0 bad=0
  local frames_a frames_b
  frames_a=$(grep -c '^frame ' "$a/digest.txt")
  frames_b=$(grep -c '^frame ' "$b/digest.txt")
  if [ "$frames_a" -eq 0 ] || [ "$frames_a" != "$frames_b" ]; then
    echo "frame lists differ: $frames_a and $frames_b frames"
    return 1
  fi
  # Frame N's line of B, looked up by its number.
  declare -A part_b hash_b
  while read -r _ n _ part hash; do
    part_b[$n]=$part
    hash_b[$n]=$hash
  done < <(grep '^frame ' "$b/digest.txt")
  printf '%-8s %-5s %9s %13s %20s\n' frame part pixels "max R G B" "mean R G B"
  while read -r _ n _ part hash; do
    total=$((total + 1))
    other_part=${part_b[$n]:-}
    other_hash=${hash_b[$n]:-}
    if [ -z "$other_part" ]; then
      echo "frame $n is missing from $b"
      bad=1
      continue
    fi
    if [ "$part" != "$other_part" ]; then
      echo "frame $n is in part $part in $a but in part $other_part in $b"
      bad=1
      continue
    fi
    if [ "$hash" = "$other_hash" ]; then
      same=$((same + 1))
      continue
    fi
    differ=$((differ + 1))
    png=$(printf 'frame-%06d-part%d-' "$n" "$part")
    png=$(cd "$a/frames" && ls "$png"*.png 2>/dev/null | head -1)
    if [ -z "$png" ] || [ ! -f "$b/frames/$png" ]; then
      echo "frame $n differs and has no PNG file in both captures"
      bad=1
      continue
    fi
    diff=$(png_difference "$a/frames/$png" "$b/frames/$png") || { echo "cannot compare $png"; bad=1; continue; }
    read -r pixels mr mg mb ar ag ab <<<"$diff"
    printf '%-8s %-5s %9s %4s %4s %4s %6s %6s %6s\n' "$n" "$part" "$pixels" "$mr" "$mg" "$mb" "$ar" "$ag" "$ab"
    if ! awk "BEGIN{exit !($ar < 1 && $ag < 1 && $ab < 1)}"; then
      echo "frame $n: the pictures disagree (mean absolute difference $ar $ag $ab)"
      bad=1
    fi
  done < <(grep '^frame ' "$a/digest.txt")
  echo "compared $total frames: $same bit-identical, $differ differ"
  return $bad
}
