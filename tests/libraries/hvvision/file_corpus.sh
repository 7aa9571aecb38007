#!/bin/bash
# A corpus of image files as common programs write them, made with ImageMagick: every variant of the
# public formats that such programs produce (compressions, strips and tiles, bit depths, colour
# tables, grey and colour, byte orders, interlacing), each beside ImageMagick's own decoding of it as
# raw red, green and blue samples. The reader program reads each file as the module's ReadImage does
# and compares its pixels with ImageMagick's.
#   file_corpus.sh make FOLDER                  makes the corpus and its list, FOLDER/corpus.txt
#   file_corpus.sh WINE_RUN CORPUS_PROGRAM      makes it in a temporary folder and reads it
set -u
command -v convert > /dev/null || { echo "ImageMagick is not installed"; exit 1; }

make_corpus() {
  local folder=$1 status=0
  mkdir -p "$folder" && cd "$folder" || return 1
  : > corpus.txt
  # Sources: a colour photograph of 70 x 46 (odd sizes, so that strips and tiles end inside the
  # picture), its grey, and smooth 16-bit ramps of both.
  convert rose: -depth 8 colour.png
  convert rose: -colorspace Gray -depth 8 grey.png
  convert -size 70x46 gradient:black-white \( -size 46x70 gradient:'#ffffff'-'#000000' -rotate 90 \) \
    -compose Difference -composite -depth 16 grey16.png
  convert -size 70x46 gradient:'#102030'-'#f0e0d0' \( -size 46x70 gradient:red-blue -rotate 90 \) \
    -compose Blend -define compose:args=50 -composite -depth 16 colour16.png
  # NAME SOURCE TOLERANCE OPTIONS...: the file NAME made from SOURCE with ImageMagick's OPTIONS; its
  # pixels may differ from ImageMagick's by TOLERANCE on average (0 for a lossless file).
  file() {
    local name=$1 source=$2 tolerance=$3
    shift 3
    local writer=$name
    case $name in *-bmp3.bmp) writer=bmp3:$name ;; esac
    if ! convert "$source" "$@" "$writer" 2> error.txt; then
      echo "ImageMagick cannot write $name: $(cat error.txt)"; status=1; return
    fi
    local depth=8
    case $source in *16.png) depth=16 ;; esac
    [[ " $* " == *" -depth 16 "* || " $* " == *" -depth 32 "* ]] && depth=16
    [[ " $* " == *" -depth "[1248]" "* ]] && depth=8
    local reader=$name
    case $name in *.j2k) reader=j2k:$name ;; esac
    if ! convert "$reader[0]" -alpha off -colorspace sRGB -depth $depth -endian LSB "rgb:$name.rgb" 2> error.txt; then
      echo "ImageMagick cannot read back $name: $(cat error.txt)"; status=1; return
    fi
    echo "$name $depth $tolerance" >> corpus.txt
  }

  # TIFF: every compression of 8-bit grey and colour, in strips and in tiles, with and without the
  # horizontal predictor, in either byte order.
  for kind in grey colour; do
    for compression in None LZW Zip RLE JPEG; do
      tolerance=0; [[ $compression == JPEG ]] && tolerance=1
      file "tiff-$kind-$compression.tif" $kind.png $tolerance -compress $compression
      file "tiff-$kind-$compression-strips.tif" $kind.png $tolerance -compress $compression -define tiff:rows-per-strip=8
      file "tiff-$kind-$compression-tiles.tif" $kind.png $tolerance -compress $compression -define tiff:tile-geometry=16x16
      file "tiff-$kind-$compression-msb.tif" $kind.png $tolerance -compress $compression -endian MSB
    done
    for compression in LZW Zip; do
      file "tiff-$kind-$compression-predictor.tif" $kind.png 0 -compress $compression -define tiff:predictor=2
      file "tiff-$kind-$compression-predictor-tiles.tif" $kind.png 0 -compress $compression -define tiff:predictor=2 \
        -define tiff:tile-geometry=32x32
    done
    file "tiff-$kind-alpha.tif" $kind.png 0 -alpha set -channel A -fx 0.5 +channel
    file "tiff-$kind-planar.tif" $kind.png 0 -interlace Plane -compress LZW
  done
  file tiff-colour-planar-tiles.tif colour.png 0 -interlace Plane -define tiff:tile-geometry=16x16
  file tiff-grey-min-is-white.tif grey.png 0 -define tiff:photometric=min-is-white
  file tiff-grey-min-is-white-lzw.tif grey.png 0 -define tiff:photometric=min-is-white -compress LZW
  for depth in 1 2 4; do
    file "tiff-grey-$depth-bit.tif" grey.png 0 -depth $depth
    file "tiff-grey-$depth-bit-lzw-tiles.tif" grey.png 0 -depth $depth -compress LZW -define tiff:tile-geometry=16x16
  done
  for compression in None RLE LZW Zip Group4 Fax; do
    file "tiff-bilevel-$compression.tif" grey.png 0 -threshold 50% -type Bilevel -compress $compression
  done
  file tiff-bilevel-Group4-lsb.tif grey.png 0 -threshold 50% -type Bilevel -compress Group4 -define tiff:fill-order=lsb
  file tiff-bilevel-Group4-tiles.tif grey.png 0 -threshold 50% -type Bilevel -compress Group4 \
    -define tiff:tile-geometry=32x32
  # Inks to colour in 8 bits; ImageMagick works in 16 and rounds on the way down.
  file tiff-cmyk.tif colour.png 0.5 -colorspace CMYK
  file tiff-cmyk-lzw.tif colour.png 0.5 -colorspace CMYK -compress LZW
  file tiff-ycbcr-JPEG.tif colour.png 1 -colorspace YCbCr -compress JPEG
  for colours in 4 16 256; do
    file "tiff-palette-$colours.tif" colour.png 0 -colors $colours -type Palette
    file "tiff-palette-$colours-lzw.tif" colour.png 0 -colors $colours -type Palette -compress LZW
  done
  for kind in grey16 colour16; do
    for compression in None LZW Zip; do
      file "tiff-$kind-$compression.tif" $kind.png 0 -compress $compression
      file "tiff-$kind-$compression-tiles-msb.tif" $kind.png 0 -compress $compression -endian MSB \
        -define tiff:tile-geometry=16x16
    done
    file "tiff-$kind-Zip-predictor.tif" $kind.png 0 -compress Zip -define tiff:predictor=2
  done
  file tiff-grey-float.tif grey16.png 0 -depth 32 -define quantum:format=floating-point
  file tiff-grey-float-lzw-tiles.tif grey16.png 0 -depth 32 -define quantum:format=floating-point -compress LZW \
    -define tiff:tile-geometry=16x16

  # JPEG: baseline and progressive, the common samplings, restart markers, and CMYK (as Adobe writes it).
  for kind in grey colour; do
    file "jpeg-$kind.jpg" $kind.png 1 -quality 90
    file "jpeg-$kind-progressive.jpg" $kind.png 1 -quality 90 -interlace JPEG
    file "jpeg-$kind-restarts.jpg" $kind.png 1 -quality 90 -define jpeg:restart-interval=2
  done
  for sampling in 4:4:4 4:2:2 4:2:0 4:1:1; do
    file "jpeg-colour-$sampling.jpg" colour.png 1 -quality 90 -sampling-factor $sampling
  done
  file jpeg-colour-progressive-4:2:0.jpg colour.png 1 -quality 90 -sampling-factor 4:2:0 -interlace JPEG
  file jpeg-cmyk.jpg colour.png 1 -quality 95 -colorspace CMYK
  file jpeg-cmyk-progressive.jpg colour.png 1 -quality 95 -colorspace CMYK -interlace JPEG

  # PNG: every bit depth of grey, colour tables, colour, with alpha or a transparent colour, and
  # interlaced.
  for interlace in None PNG; do
    suffix=; [[ $interlace == PNG ]] && suffix=-interlaced
    for depth in 1 2 4 8; do
      file "png-grey-$depth$suffix.png" grey.png 0 -depth $depth -define png:color-type=0 -define png:bit-depth=$depth \
        -interlace $interlace
    done
    file "png-grey-16$suffix.png" grey16.png 0 -define png:color-type=0 -define png:bit-depth=16 -interlace $interlace
    for colours in 2 4 16 256; do
      file "png-palette-$colours$suffix.png" colour.png 0 -colors $colours -type Palette -interlace $interlace
    done
    file "png-colour$suffix.png" colour.png 0 -define png:color-type=2 -interlace $interlace
    file "png-colour-16$suffix.png" colour16.png 0 -define png:color-type=2 -define png:bit-depth=16 \
      -interlace $interlace
    file "png-colour-alpha$suffix.png" colour.png 0 -alpha set -channel A -fx 0.5 +channel \
      -define png:color-type=6 -interlace $interlace
    file "png-colour-16-alpha$suffix.png" colour16.png 0 -alpha set -channel A -fx 0.5 +channel \
      -define png:color-type=6 -define png:bit-depth=16 -interlace $interlace
    file "png-grey-alpha$suffix.png" grey.png 0 -alpha set -channel A -fx 0.5 +channel \
      -define png:color-type=4 -interlace $interlace
  done
  file png-palette-transparent.png colour.png 0 -colors 16 -transparent "$(convert colour.png -colors 16 -format '%[pixel:p{0,0}]' info:)" \
    -type PaletteAlpha

  # BMP: colour tables of 1, 4 and 8 bits, plain and run-length encoded, 16-, 24- and 32-bit colour,
  # in the current and in the older header.
  for format in bmp bmp3; do
    file "bmp-bilevel-$format.bmp" grey.png 0 -threshold 50% -type Bilevel
    for colours in 16 256; do
      file "bmp-palette-$colours-$format.bmp" colour.png 0 -colors $colours -type Palette
      file "bmp-palette-$colours-rle-$format.bmp" colour.png 0 -colors $colours -type Palette -compress RLE
    done
    file "bmp-grey-$format.bmp" grey.png 0 -type Grayscale
    file "bmp-colour-$format.bmp" colour.png 0 -type TrueColor
  done
  file bmp-colour-alpha.bmp colour.png 0 -alpha set -channel A -fx 0.5 +channel -define bmp:format=bmp4
  # Five and six bits a colour widen to eight to the nearest value; ImageMagick repeats their top bits,
  # and leaves six-bit green's lowest two bits empty.
  file bmp-colour-565.bmp colour.png 0.5 -define bmp:subtype=RGB565
  file bmp-colour-555.bmp colour.png 0.5 -define bmp:subtype=RGB555

  # JPEG 2000: JP2 files and bare code streams, lossless and lossy, grey and colour, 8 and 16 bits.
  for kind in grey colour grey16 colour16; do
    file "jp2-$kind-lossless.jp2" $kind.png 0 -quality 100
    file "jp2-$kind-lossless.j2k" $kind.png 0 -quality 100
    file "jp2-$kind-lossy.jp2" $kind.png 1 -quality 40
  done
  rm -f error.txt
  return $status
}

if [[ ${1:-} == make ]]; then
  make_corpus "$2"
  exit $?
fi
wine_run=$1 program=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
status=0
(make_corpus "$folder") || status=1
"$wine_run" "$program" "Z:$folder" || status=1
exit $status
