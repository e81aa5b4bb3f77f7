#!/usr/bin/env bash
# Regenerates assets/pictures/: the pictures of image buttons, toolbar
# buttons and list rows, at 16 and 32 pixels, named after what they do.
# Most are copied from the Tango icon theme (public domain); the goods
# categories are drawn here, like the program icons, as a coloured rounded
# square with the character that names the category.
# Needs: tango-icon-theme, ImageMagick, fonts-wqy-microhei. Output is the
# same on every run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/assets/pictures"
tango=${TANGO_DIR:-/usr/share/icons/Tango}
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

command -v convert >/dev/null || { echo "missing tool: convert (apt-get install imagemagick)" >&2; exit 1; }
[ -d "$tango/32x32" ] || { echo "missing icon theme: $tango (apt-get install tango-icon-theme)" >&2; exit 1; }
[ -f "$font" ] || { echo "missing font: $font (apt-get install fonts-wqy-microhei)" >&2; exit 1; }

rm -rf "$out/16" "$out/32"
mkdir -p "$out/16" "$out/32"

# picture name | Tango icon
while IFS='|' read -r name icon; do
  for size in 16 32; do
    convert "$tango/${size}x${size}/$icon.png" -strip -define png:exclude-chunks=date,time \
      "PNG32:$out/$size/$name.png"
  done
done <<'TANGO'
search|actions/system-search
play|actions/media-playback-start
pause|actions/media-playback-pause
next|actions/media-skip-forward
add|actions/list-add
delete|actions/edit-delete
delete-all|status/user-trash-full
clear|actions/edit-clear
save|actions/document-save
refresh|actions/view-refresh
song-folder|places/folder
edit|apps/accessories-text-editor
move|actions/go-jump
list|actions/format-justify-fill
exit|actions/system-log-out
announce|status/audio-volume-high
song|mimetypes/audio-x-generic
upload|actions/go-up
about|status/dialog-information
send|actions/mail-forward
open|actions/document-open
staff|apps/system-users
computer|devices/computer
requests|actions/mail-message-new
TANGO

# picture name | colour | character
while IFS='|' read -r name colour glyph; do
  for size in 16 32; do
    r=$((size / 6)); end=$((size - 1)); pt=$((size * 3 / 4))
    convert -size ${size}x${size} xc:none \
      -fill "$colour" -draw "roundrectangle 0,0 $end,$end $r,$r" \
      -font "$font" -pointsize $pt -fill white -gravity center -annotate +0+0 "$glyph" \
      -strip -define png:exclude-chunks=date,time "PNG32:$out/$size/$name.png"
  done
done <<'GOODS'
goods-all|#455a64|全
goods-drinks|#1e88e5|饮
goods-snacks|#ef6c00|食
goods-cigarettes|#6d4c41|烟
goods-game-cards|#8e24aa|卡
goods-fast-food|#c62828|餐
GOODS

ls "$out/32"
