#!/usr/bin/env bash
# Writes the nine-piece border fixtures with ImageMagick, each piece one flat opaque colour
# and its sides powers of two, so that drawn one texel a pixel it shows its own colour exactly:
#   good/     a frame whose pieces fit: left 2, right 4, top 1, bottom 8 texels
#   bad1..8/  good with one piece resized so that only the Nth size check fails, in the
#             order lt-t, t-rt, rt-r, r-rb (heights, heights, widths, widths), rb-b, b-lb,
#             lb-l, l-lt
#   nobody/   good without its body
#   noleft/   good without its left edge, its corners as wide as the texture manager's
#             placeholder (64 texels)
set -euo pipefail
cd "$(dirname "$0")/borders"
declare -A colour=([l]=red [lt]=lime [t]=blue [rt]=yellow [r]=cyan [rb]=magenta
                   [b]='rgb(255,128,0)' [lb]='rgb(128,0,255)' [body]=gray50)
declare -A size=([l]=2x4 [lt]=2x1 [t]=8x1 [rt]=4x1 [r]=4x2 [rb]=4x8 [b]=2x8 [lb]=2x8
                 [body]=2x2)

# write DIR PIECE=WxH ...: every piece at its good size unless given.
write() {
  local dir=$1
  shift
  declare -A sizes
  for piece in "${!size[@]}"; do sizes[$piece]=${size[$piece]}; done
  for change in "$@"; do sizes[${change%=*}]=${change#*=}; done
  rm -rf "$dir"
  mkdir -p "$dir"
  for piece in "${!sizes[@]}"; do
    convert -size "${sizes[$piece]}" "xc:${colour[$piece]}" -strip "PNG32:$dir/$piece.png"
  done
}

write good
write bad1 lt=2x2
write bad2 rt=4x2
write bad3 r=8x2
write bad4 rb=8x8
write bad5 b=2x4
write bad6 lb=2x4
write bad7 l=4x4
write bad8 lt=4x1
write nobody
rm nobody/body.png
write noleft lt=64x1 lb=64x8
rm noleft/l.png
