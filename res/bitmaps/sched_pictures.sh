#!/bin/bash
# Draws the scheduling wizard's pictures: sched_pictures.sh <folder>
set -e
C=/usr/bin/convert
out=${1:-.}
B="DejaVu-Sans-Bold"; R="DejaVu-Sans"
# Strip left of the wizard's pages: gradient with a clock.
$C -size 100x440 gradient:'#23416f'-'#5b7fb4' \
  -fill none -stroke '#dfe8f6' -strokewidth 4 -draw "circle 50,90 50,60" \
  -strokewidth 3 -draw "line 50,90 50,70" -draw "line 50,90 64,96" \
  -stroke none -fill '#ffffff' -font $B -pointsize 13 -annotate +14+150 'Schedule' \
  -fill '#c6d5ec' -font $R -pointsize 11 -annotate +14+168 'Unattended' -annotate +14+182 'backups' \
  -type TrueColor BMP3:$out/sched_strip.bmp
# Picture of the task list page: a calendar sheet.
cells=""
for r in 0 1 2; do for c in 0 1 2 3 4; do
  x=$((22 + c * 24)); y=$((44 + r * 20)); cells="$cells rectangle $x,$y $((x + 14)),$((y + 12))"
done; done
$C -size 150x110 xc:'#ffffff' \
  -fill '#eef2f9' -stroke '#4e6f9f' -strokewidth 2 -draw "roundrectangle 10,12 140,104 8,8" \
  -fill '#4e6f9f' -stroke none -draw "rectangle 11,13 139,34" \
  -fill '#d9822b' -draw "circle 40,12 40,6" -draw "circle 110,12 110,6" \
  -fill '#4e6f9f' -draw "$cells" \
  -fill '#d9822b' -draw "rectangle 70,64 84,76" \
  -type TrueColor BMP3:$out/sched_tasks_picture.bmp
# A 219 x 42 button face in three states side by side: normal, pressed, disabled.
button() {
  local f=$1 label=$2 icon=$3 parts=() state face border text
  for state in normal pressed disabled; do
    case $state in
      normal) face='#eef2f9'; border='#4e6f9f'; text='#23416f';;
      pressed) face='#fff3dc'; border='#d9822b'; text='#8a4a0c';;
      disabled) face='#f2f2f2'; border='#b0b0b0'; text='#a0a0a0';;
    esac
    $C -size 219x42 xc:'#ffffff' \
      -fill "$face" -stroke "$border" -strokewidth 1.5 -draw "roundrectangle 1,1 217,40 9,9" \
      -fill "$border" -stroke none -draw "circle 21,21 21,5" \
      -fill '#ffffff' -stroke '#ffffff' -strokewidth 2 -draw "translate 21,21 $icon" \
      -stroke none -fill "$text" -font $B -pointsize 14 -gravity West -annotate +46+0 "$label" \
      -type TrueColor BMP3:/tmp/sched_$state.bmp
    parts+=(/tmp/sched_$state.bmp)
  done
  $C "${parts[@]}" +append -type TrueColor BMP3:$out/$f.bmp
  rm -f "${parts[@]}"
}
plus="stroke-linecap round line -7,0 7,0 line 0,-7 0,7"
cross="stroke-linecap round line -6,-6 6,6 line -6,6 6,-6"
button sched_new "New scheduled task" "$plus"
button sched_delete "Delete a task" "$cross"
