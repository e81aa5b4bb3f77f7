#!/usr/bin/env bash
# Regenerates the demo content that scripts/run puts into a program folder so
# there is something to try: three short songs and a few products with
# pictures. It lives in assets/demo/, apart from what ships by default, so a
# café installation starts with an empty song folder and catalogue.
#   assets/demo/歌曲/*.mp3     public-domain tunes, plucked, 64 kbps mono,
#                               with ID3v1 tags (title, artist, album in GBK)
#   assets/demo/pic/*.jpg      product pictures (140 x 160, the preview size)
#   assets/demo/products.txt   the products, for loading into sp.edb
# Needs: sox with MP3 support (libsox-fmt-mp3), ImageMagick, iconv,
# fonts-wqy-microhei. Output is the same on every run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
demo="$root/assets/demo"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

for tool in sox convert iconv awk; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 1; }
done
[ -f "$font" ] || { echo "missing font: $font (apt-get install fonts-wqy-microhei)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- songs -------------------------------------------------------------------

# A melody is "note:beats" words (note as sox names it, R for a rest).
# melody_to_wav OUT SECONDS_PER_BEAT REPEATS MELODY
melody_to_wav() {
  local out=$1 beat=$2 repeats=$3 melody=$4 parts=() i=0 n
  for ((r = 0; r < repeats; r++)); do
    for word in $melody; do
      local note=${word%%:*} beats=${word#*:} len
      len=$(awk -v b="$beat" -v n="$beats" 'BEGIN { printf "%.3f", b * n }')
      n=$(printf '%s/n%04d.wav' "$work" "$i")
      if [ "$note" = R ]; then
        sox -D -n -r 22050 -c 1 "$n" trim 0 "$len"
      else
        # The note plucked together with the octave below gives it some body.
        sox -D -n -r 22050 -c 1 "$n" synth "$len" pluck "$note" synth "$len" pluck mix "${note%?}$(( ${note: -1} - 1 ))" \
          gain -6 fade 0.005 "$len" 0.08
      fi
      parts+=("$n")
      i=$((i + 1))
    done
  done
  sox -D "${parts[@]}" "$out" gain -n -3
  rm -f "${parts[@]}"
}

# write_id3v1 FILE TITLE ARTIST ALBUM YEAR COMMENT GENRE
# ID3v1 is the last 128 bytes: "TAG", title 30, artist 30, album 30, year 4,
# comment 30, genre 1; text fields are GBK, padded with zero bytes.
write_id3v1() {
  local file=$1
  field() {
    local bytes
    bytes=$(printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -v -tx1 | tr -d ' \n')
    [ $(( ${#bytes} / 2 )) -le "$2" ] || { echo "ID3v1 field too long: $1" >&2; exit 1; }
    printf '%s' "$1" | iconv -f UTF-8 -t GBK
    head -c $(( $2 - ${#bytes} / 2 )) /dev/zero
  }
  {
    printf 'TAG'
    field "$2" 30
    field "$3" 30
    field "$4" 30
    field "$5" 4
    field "$6" 30
    printf "\\$(printf '%03o' "$7")"
  } >>"$file"
}

# make_song FILE TITLE ARTIST SECONDS_PER_BEAT REPEATS MELODY
make_song() {
  melody_to_wav "$work/song.wav" "$4" "$5" "$6"
  sox -D "$work/song.wav" -C 64 "$demo/歌曲/$1.mp3"
  write_id3v1 "$demo/歌曲/$1.mp3" "$2" "$3" "演示歌曲" 2026 "demo" 12
}

rm -rf "$demo"
mkdir -p "$demo/歌曲" "$demo/pic"

make_song 小星星 小星星 儿歌 0.36 2 "
  C4:1 C4:1 G4:1 G4:1 A4:1 A4:1 G4:2 F4:1 F4:1 E4:1 E4:1 D4:1 D4:1 C4:2
  G4:1 G4:1 F4:1 F4:1 E4:1 E4:1 D4:2 G4:1 G4:1 F4:1 F4:1 E4:1 E4:1 D4:2
  C4:1 C4:1 G4:1 G4:1 A4:1 A4:1 G4:2 F4:1 F4:1 E4:1 E4:1 D4:1 D4:1 C4:2 R:1"

make_song 两只老虎 两只老虎 儿歌 0.36 3 "
  C4:1 D4:1 E4:1 C4:1 C4:1 D4:1 E4:1 C4:1 E4:1 F4:1 G4:2 E4:1 F4:1 G4:2
  G4:0.5 A4:0.5 G4:0.5 F4:0.5 E4:1 C4:1 G4:0.5 A4:0.5 G4:0.5 F4:0.5 E4:1 C4:1
  C4:1 G3:1 C4:2 C4:1 G3:1 C4:2 R:1"

make_song 欢乐颂 欢乐颂 贝多芬 0.40 1 "
  E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 E4:1.5 D4:0.5 D4:2
  E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 D4:1.5 C4:0.5 C4:2
  D4:1 D4:1 E4:1 C4:1 D4:1 E4:0.5 F4:0.5 E4:1 C4:1 D4:1 E4:0.5 F4:0.5 E4:1 D4:1 C4:1 D4:1 G3:2
  E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 D4:1.5 C4:0.5 C4:2 R:1"

# --- products ----------------------------------------------------------------

# make_picture FILE COLOUR LABEL
make_picture() {
  convert -size 140x160 "xc:$2" \
    -fill white -stroke none -draw "roundrectangle 14,24 126,136 14,14" \
    -font "$font" -pointsize 26 -fill "$2" -gravity center -annotate +0+0 "$3" \
    -strip -quality 85 "$demo/pic/$1"
}

make_picture cola.jpg '#c62828' 可乐
make_picture chips.jpg '#f9a825' 薯片
make_picture noodles.jpg '#2e7d32' 泡面

# Categories and units are the texts of the product window's combos.
cat >"$demo/products.txt" <<'PRODUCTS'
# Demo products for sp.edb, one a line, tab-separated, in record field order:
# 名称	类别	单价	单位	图片 (a file of pic/, or empty). UTF-8; '#' starts a comment.
可乐	饮料	3	瓶	cola.jpg
薯片	副食	5	袋	chips.jpg
泡面	快餐	4.5	桶	noodles.jpg
矿泉水	饮料	2	瓶	
游戏点卡	游戏点卡	30	张	
PRODUCTS

for f in "$demo/歌曲"/*.mp3; do
  echo "$(basename "$f"): $(soxi -D "$f") s, $(stat -c %s "$f") bytes"
done
echo "pictures: $(ls "$demo/pic" | tr '\n' ' ')"
