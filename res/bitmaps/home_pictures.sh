#!/bin/bash
# Draws the home page pictures (band and button images): home_pictures.sh <folder>
set -e
C=/usr/bin/convert
out=${1:-.}
B="DejaVu-Sans-Bold"; R="DejaVu-Sans"
# Band: vertical gradient (so the strip 531..563 tiles), title and decoration left of it.
$C -size 564x168 gradient:'#23416f'-'#5b7fb4' \
  -fill none -stroke '#7f9fd0' -strokewidth 2 -draw "arc 330,-120 700,250 100,200" \
  -stroke '#6d8fc4' -draw "arc 370,-60 640,210 110,200" \
  -stroke none -fill '#ffffff' -font $B -pointsize 34 -annotate +28+70 'Quillmoor' \
  -fill '#dfe8f6' -font $R -pointsize 17 -annotate +30+98 'Zede Razuvov' \
  -fill '#c6d5ec' -pointsize 13 -annotate +30+138 'Back up what matters. Restore it when you need it.' \
  -type TrueColor BMP3:$out/home_band.bmp
# button <file> <w> <h> <label> <icon draw> <face> <border> <text colour>
button() {
  local f=$1 w=$2 h=$3 label=$4 icon=$5 face=$6 border=$7 text=$8
  local r=$(( h / 2 - 4 ))
  local cy=$(( h / 2 ))
  local ps=$([ "$h" -ge 40 ] && echo 17 || echo 14)
  $C -size ${w}x${h} xc:'#ffffff' \
    -fill "$face" -stroke "$border" -strokewidth 1.5 -draw "roundrectangle 1,1 $((w-2)),$((h-2)) 9,9" \
    -fill "$border" -stroke none -draw "circle $((cy+2)),$cy $((cy+2)),$((cy-r))" \
    -fill '#ffffff' -stroke '#ffffff' -strokewidth 2 -draw "translate $((cy+2)),$cy $icon" \
    -stroke none -fill "$text" -font $B -pointsize $ps -gravity West -annotate +$((h+8))+0 "$label" \
    -type TrueColor BMP3:$out/$f.bmp
}
# Icons drawn around (0,0) in a disc of radius about 20 (big) or 13 (small).
up="stroke-linecap round path 'M -9,6 L -9,11 L 9,11 L 9,6' line 0,5 0,-11 line 0,-11 -6,-5 line 0,-11 6,-5"
down="stroke-linecap round path 'M -9,6 L -9,11 L 9,11 L 9,6' line 0,-11 0,5 line 0,5 -6,-1 line 0,5 6,-1"
list="line -9,-8 9,-8 line -9,-2 9,-2 line -9,4 9,4 line -9,10 3,10"
pen="stroke-linecap round line -7,7 6,-6 line -8,8 -8,6 line -9,9 -5,9 line 4,-8 8,-4"
clock="fill none circle 0,0 0,-9 line 0,0 0,-6 line 0,0 5,2"
N_FACE='#eef2f9'; N_BORDER='#4e6f9f'; N_TEXT='#23416f'
H_FACE='#fff3dc'; H_BORDER='#d9822b'; H_TEXT='#8a4a0c'
for state in normal hot; do
  if [ $state = normal ]; then F=$N_FACE; Bo=$N_BORDER; T=$N_TEXT; s=""; else F=$H_FACE; Bo=$H_BORDER; T=$H_TEXT; s="_hot"; fi
  button home_backup$s 231 48 "Backup" "$up" $F $Bo $T
  button home_restore$s 231 48 "Restore" "$down" $F $Bo $T
  button home_catalogue$s 230 48 "Catalogue" "$list" $F $Bo $T
  button home_saved_jobs$s 231 34 "Edit a Saved Job" "scale 0.7,0.7 $pen" $F $Bo $T
  button home_schedule$s 231 34 "Schedule" "scale 0.7,0.7 $clock" $F $Bo $T
done
