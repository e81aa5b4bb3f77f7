#!/usr/bin/env bash
# Regenerates assets/icons/<program>.png: one 64 x 64 window icon per program,
# a coloured rounded square with the character that names its job.
# Needs: ImageMagick, fonts-wqy-microhei. Output is the same on every run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/assets/icons"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

command -v convert >/dev/null || { echo "missing tool: convert (apt-get install imagemagick)" >&2; exit 1; }
[ -f "$font" ] || { echo "missing font: $font (apt-get install fonts-wqy-microhei)" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/*.png

# program | colour | character
while IFS='|' read -r program colour glyph; do
  convert -size 64x64 xc:none \
    -fill "$colour" -draw "roundrectangle 2,2 61,61 12,12" \
    -font "$font" -pointsize 38 -fill white -gravity center -annotate +0+0 "$glyph" \
    -strip -define png:exclude-chunks=date,time "PNG32:$out/$program.png"
done <<'ICONS'
hallserver|#1565c0|厅
songdesk|#6a1b9a|歌
shopmenu|#ef6c00|购
callbell|#c62828|呼
clientsetup|#455a64|设
ICONS

ls "$out"
