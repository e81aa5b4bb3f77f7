#!/usr/bin/env bash
# Regenerates assets/images/no_picture.jpg: the 140 x 160 JPEG shown for a
# product without a picture file (a little figure holding a board that says
# no picture was found). hallserver shows it in the order details.
# Needs: ImageMagick, fonts-wqy-microhei. Output is the same on every run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/assets/images"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

command -v convert >/dev/null || { echo "missing tool: convert (apt-get install imagemagick)" >&2; exit 1; }
[ -f "$font" ] || { echo "missing font: $font (apt-get install fonts-wqy-microhei)" >&2; exit 1; }

mkdir -p "$out"
# Head, arms raised to the board, body and legs; the board carries the text.
convert -size 140x160 xc:'#f4f6f8' \
  -stroke '#455a64' -strokewidth 3 -fill none \
  -draw "circle 70,104 70,92" \
  -draw "line 70,116 70,138" -draw "line 70,138 58,156" -draw "line 70,138 82,156" \
  -draw "line 70,122 40,84" -draw "line 70,122 100,84" \
  -stroke '#8d6e63' -strokewidth 2 -fill '#fff8e1' \
  -draw "roundrectangle 12,14 128,84 6,6" \
  -stroke none -fill '#c62828' -font "$font" \
  -pointsize 20 -annotate +28+44 '暂无图片' \
  -pointsize 11 -fill '#5d4037' -annotate +24+68 'NO PICTURE FOUND' \
  -strip -quality 90 -sampling-factor 4:2:0 "JPEG:$out/no_picture.jpg"

identify "$out/no_picture.jpg"
