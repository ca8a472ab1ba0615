#!/bin/bash
# Draws the wizard's Next and Previous button images: a strip of four 100 x 20
# states (normal, disabled, hot, pressed): steps.sh <folder>
set -e
C=/usr/bin/convert
out=${1:-.}
B="DejaVu-Sans-Bold"
# state <file> <label> <arrow: next|previous> <face> <border> <text>
state() {
  local f=$1 label=$2 dir=$3 face=$4 border=$5 text=$6 arrow tx
  if [ "$dir" = next ]; then arrow="polygon 80,5 80,15 89,10"; tx=-6; else arrow="polygon 19,5 19,15 10,10"; tx=8; fi
  $C -size 100x20 xc:'#eae8e4' \
    -fill "$face" -stroke "$border" -strokewidth 1 -draw "roundrectangle 0,0 99,19 6,6" \
    -stroke none -fill "$text" -draw "$arrow" \
    -font $B -pointsize 11 -gravity center -annotate +${tx}+0 "$label" \
    -type TrueColor "$f"
}
for dir in next previous; do
  label=$([ $dir = next ] && echo Next || echo Previous)
  state s0.png "$label" $dir '#eef2f9' '#4e6f9f' '#23416f'
  state s1.png "$label" $dir '#eceef1' '#a9b3bf' '#9aa3ad'
  state s2.png "$label" $dir '#fff3dc' '#d9822b' '#8a4a0c'
  state s3.png "$label" $dir '#d9e3f1' '#23416f' '#16304f'
  $C s0.png s1.png s2.png s3.png +append -type TrueColor BMP3:"$out/pages_$dir.bmp"
  rm -f s0.png s1.png s2.png s3.png
done
