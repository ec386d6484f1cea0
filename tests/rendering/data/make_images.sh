#!/usr/bin/env bash
# Writes the image fixtures with ImageMagick from one known picture, 4 x 2 pixels, rows top
# to bottom:
#   red, green, blue, (10, 20, 30) at alpha 128
#   yellow, cyan at alpha 0, magenta, (40, 80, 120)
# Formats without alpha keep the colours at alpha 255. The JPEG is 16 x 16 in four flat
# quadrants (red, green / blue, white) so that its blocks decode close to exact.
set -euo pipefail
cd "$(dirname "$0")"
picture='\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\x0a\x14\x1e\x80'
picture+='\xff\xff\x00\xff\x00\xff\xff\x00\xff\x00\xff\xff\x28\x50\x78\xff'
raw() { printf "$picture"; }
im() { convert -size 4x2 -depth 8 rgba:- "$@"; }

raw | im -strip PNG32:rgba.png
raw | im -strip -alpha off PNG24:rgb.png
# ImageMagick writes a TGA's rows in its own order and only labels the origin: the files with
# TGA's usual bottom-left origin are flipped first, the 24-bit one says top-left.
raw | im -flip -type TrueColorAlpha rgba32.tga
raw | im -alpha off -type TrueColor -orient TopLeft rgb24.tga
raw | im -flip -alpha off -type Palette palette8.tga
raw | im -alpha off BMP3:rgb24.bmp
convert -size 8x8 xc:red xc:lime +append \( -size 8x8 xc:blue xc:white +append \) -append \
  -strip -quality 100 -sampling-factor 1x1 quadrants.jpg
# A kind of image the program does not read, for the files that hold one under another name.
convert -size 2x2 xc:red red.gif
