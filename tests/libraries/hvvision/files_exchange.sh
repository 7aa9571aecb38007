#!/bin/bash
# Our files read by ImageMagick, and ImageMagick's files read by us, in the five public formats (and
# 16-bit grey in PNG and TIFF).
#   files_exchange.sh WINE_RUN EXCHANGE_PROGRAM
set -u
wine_run=$1 program=$2
command -v identify > /dev/null || { echo "ImageMagick is not installed"; exit 1; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
status=0
"$wine_run" "$program" write "Z:$folder" || status=1
for kind in gray rgb gray16; do
  extensions=(bmp png tif jpg jp2 jtif); depth=8; map=$kind
  [[ $kind == gray16 ]] && extensions=(png tif) depth=16 map=gray
  for extension in "${extensions[@]}"; do
    ours=$folder/ours_$kind.$extension
    # Ours, as ImageMagick reads it, against the picture.
    reader=$ours; [[ $extension == jtif ]] && reader=tiff:$ours
    if ! convert "$reader" -depth $depth -endian LSB -colorspace sRGB "$map:$folder/back.raw" 2> "$folder/error.txt"; then
      echo "ImageMagick cannot read $ours: $(cat "$folder/error.txt")"; status=1; continue
    fi
    limit=0; [[ $extension == jpg || $extension == jtif ]] && limit=6
    if ! python3 - "$folder/$kind.raw" "$folder/back.raw" "$limit" "$ours" <<'PY'; then status=1; fi
import sys
a = open(sys.argv[1], "rb").read(); b = open(sys.argv[2], "rb").read()
if len(a) != len(b):
    sys.exit(f"{sys.argv[4]}: ImageMagick read {len(b)} bytes, the picture has {len(a)}")
mean = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
if mean > float(sys.argv[3]):
    sys.exit(f"{sys.argv[4]}: ImageMagick's pixels differ by {mean:.2f} on average")
PY
    [[ $extension == jtif ]] && continue
    # Theirs, from the picture.
    options=(); [[ $map == gray ]] && options=(-type Grayscale)
    [[ $extension == jp2 ]] && options+=(-quality 100)
    convert -size 24x16 -depth $depth -endian LSB "$map:$folder/$kind.raw" "${options[@]}" \
      "$folder/theirs_$kind.$extension" || status=1
  done
done
"$wine_run" "$program" read "Z:$folder" || status=1
exit $status
