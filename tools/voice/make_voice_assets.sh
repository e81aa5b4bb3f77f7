#!/usr/bin/env bash
# Regenerates the voice recordings that ship in the program folder:
#   assets/sound/真人语音/  the clips that announcements chain together
#   assets/sound/定时播音/  the fixed announcement files and sample prompts
# Speech comes from espeak-ng's Mandarin voice fed with tone-numbered pinyin
# (the plain "cmn" voice would read Chinese characters as English). sox trims
# the silence espeak-ng leaves around a word, squeezes a clip into the time its
# announcement leaves before the next clip, and stores it as IMA ADPCM WAV,
# the compressed form the announcement player has to handle.
# Needs: espeak-ng, sox. Output is the same on every run.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
clip_dir="$root/assets/sound/真人语音"
file_dir="$root/assets/sound/定时播音"
rate=16000

for tool in espeak-ng sox soxi awk; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (apt-get install espeak-ng sox)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# speak OUT VOICE TEXT SLOT_MS
# SLOT_MS is the time before the next clip starts (0: no limit); a clip that
# would run longer is sped up (pitch kept) to 90 % of the slot, so two clips
# of one announcement never overlap.
speak() {
  local out=$1 voice=$2 text=$3 slot_ms=$4
  espeak-ng -v "$voice" -s 165 -w "$work/raw.wav" "$text"
  # Trim leading and trailing silence, keep 30 ms of air at each end.
  sox -D "$work/raw.wav" -r "$rate" -c 1 "$work/trim.wav" gain -3 \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0.03 0.03
  local dur factor
  dur=$(soxi -D "$work/trim.wav")
  factor=$(awk -v d="$dur" -v s="$slot_ms" 'BEGIN { t = s * 0.9 / 1000; printf "%.4f", (s > 0 && d > t) ? d / t : 1 }')
  if [ "$factor" != "1.0000" ]; then
    sox -D "$work/trim.wav" "$work/fit.wav" tempo -s "$factor"
  else
    cp "$work/trim.wav" "$work/fit.wav"
  fi
  sox -D "$work/fit.wav" -r "$rate" -c 1 -e ima-adpcm "$out" gain -n -1 fade t 0.005 -0 0.01
}

rm -rf "$clip_dir" "$file_dir"
mkdir -p "$clip_dir" "$file_dir"

# Clips: file name | voice | text | slot in ms (the wait that follows the clip
# in every announcement that plays it).
while IFS='|' read -r name voice text slot; do
  [ -z "$name" ] && continue
  speak "$clip_dir/$name.wav" "$voice" "$text" "$slot"
done <<'CLIPS'
下面播放|cmn-latn-pinyin|xia4 mian4 bo1 fang4|1500
点播的歌曲|cmn-latn-pinyin|dian3 bo1 de5 ge1 qu3|1400
为|cmn-latn-pinyin|wei4|600
请欣赏|cmn-latn-pinyin|qing3 xin1 shang3|1500
工作人员请注意|cmn-latn-pinyin|gong1 zuo4 ren2 yuan2 qing3 zhu4 yi4|1500
购买商品|cmn-latn-pinyin|gou4 mai3 shang1 pin3|2000
需要网管帮助|cmn-latn-pinyin|xu1 yao4 wang3 guan3 bang1 zhu4|2000
需要服务员帮助|cmn-latn-pinyin|xu1 yao4 fu2 wu4 yuan2 bang1 zhu4|2000
百|cmn-latn-pinyin|bai3|400
十|cmn-latn-pinyin|shi2|400
区|cmn-latn-pinyin|qu1|500
0|cmn-latn-pinyin|ling2|400
1|cmn-latn-pinyin|yi1|400
2|cmn-latn-pinyin|er4|400
3|cmn-latn-pinyin|san1|400
4|cmn-latn-pinyin|si4|400
5|cmn-latn-pinyin|wu3|400
6|cmn-latn-pinyin|liu4|400
7|cmn-latn-pinyin|qi1|400
8|cmn-latn-pinyin|ba1|400
9|cmn-latn-pinyin|jiu3|400
CLIPS

# Letters a-z: zone letters and name letters, said the way café staff say
# them, by their English names. Lower-case file names; a name byte in upper
# case finds them because the file layer matches names in any ASCII case.
for letter in {a..z}; do
  speak "$clip_dir/$letter.wav" en-us "$letter" 400
done

# Announcement files: the five fixed ones the console buttons play, then
# sample prompts for the daily and interval prompt schedulers.
while IFS='|' read -r name text; do
  [ -z "$name" ] && continue
  speak "$file_dir/$name.wav" cmn-latn-pinyin "$text" 0
done <<'FILES'
促销网吧商品|ben3 wang3 ba1 xin1 dao4 ge4 zhong3 yin3 liao4 he2 ling2 shi2, huan1 ying2 ge4 wei4 gu4 ke4 dao4 fu2 wu4 tai2 xuan3 gou4.
请网管到服务台|qing3 wang3 guan3 dao4 fu2 wu4 tai2, qing3 wang3 guan3 dao4 fu2 wu4 tai2.
请主管到服务台|qing3 zhu3 guan3 dao4 fu2 wu4 tai2, qing3 zhu3 guan3 dao4 fu2 wu4 tai2.
请清洁工到服务台|qing3 qing1 jie2 gong1 dao4 fu2 wu4 tai2, qing3 qing1 jie2 gong1 dao4 fu2 wu4 tai2.
向工作人员问好|ge4 wei4 gong1 zuo4 ren2 yuan2, da4 jia1 xin1 ku3 le5, zhu4 da4 jia1 gong1 zuo4 yu2 kuai4.
打烊提醒|ben3 wang3 ba1 ji2 jiang1 da3 yang4, qing3 ge4 wei4 gu4 ke4 zuo4 hao3 xia4 ji1 zhun3 bei4, xie4 xie4.
禁止吸烟提醒|wang3 ba1 nei4 qing3 wu4 xi1 yan1, qing3 da4 jia1 ai4 hu4 gong1 gong4 huan2 jing4.
保管财物提醒|qing3 ge4 wei4 gu4 ke4 bao3 guan3 hao3 zi4 ji3 de5 sui2 shen1 wu4 pin3.
FILES

echo "voice clips:         $(ls "$clip_dir" | wc -l) in $clip_dir"
echo "announcement files:  $(ls "$file_dir" | wc -l) in $file_dir"
