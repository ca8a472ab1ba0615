#!/bin/bash
# Draws the restore utility's pictures into this folder: the page corners,
# the three tab buttons, the intro picture and the 16-pixel image strip
# (magenta is the mask): pictures.sh
set -e
C=/usr/bin/convert
cd "$(dirname "$0")"
B="DejaVu-Sans-Bold"
# corner <file> <title>: the 170 x 48 picture at the top-left of a page.
corner() {
  $C -size 170x48 gradient:'#3a4f7a'-'#8fa3c9' -fill white -font $B -pointsize 13 \
    -gravity west -annotate +10+0 "$2" -type TrueColor "BMP3:$1"
}
corner corner_select.bmp "Select Backup"
corner corner_items.bmp "My Profile"
corner corner_folders.bmp "My Folders"
corner corner_programs.bmp "My Programs"
corner corner_progress.bmp "Restore"
# tab <file> <label> <width>: an owner-drawn tab button.
tab() {
  $C -size "$3"x17 xc:'#617094' -fill '#f7f7db' -font $B -pointsize 10 -gravity center \
    -annotate +0+0 "$2" -type TrueColor "BMP3:$1"
}
tab tab_folders.bmp "My Folders" 83
tab tab_profile.bmp "My Profile" 78
tab tab_programs.bmp "My Programs" 95
$C -size 240x120 xc:white -fill '#617094' -draw "roundrectangle 10,10 230,110 12,12" -fill white -font $B \
  -pointsize 12 -gravity center -annotate +0+0 "Select an item at the left\nto see its options" \
  -type TrueColor BMP3:intro.bmp
# The image strip: 48 glyphs of 16 x 16 on magenta (the trees use up to 47).
args=()
colors=('#4e6f9f' '#9f4e4e' '#4e9f5a' '#9f8a4e' '#6a4e9f' '#4e8a9f' '#9f4e86' '#7a7a7a')
for i in $(seq 0 47); do
  c=${colors[$((i % 8))]}
  args+=(\( -size 16x16 xc:magenta -fill "$c" -draw "roundrectangle 1,1 14,14 3,3" -fill white \
         -font DejaVu-Sans -pointsize 8 -gravity center -annotate +0+0 "$i" \))
done
$C "${args[@]}" +append -type TrueColor BMP3:images.bmp
# Cursor 131: an arrow, its hot spot at the tip (the icon's type word made 2).
$C -size 32x32 xc:none -fill black -draw "polygon 0,0 0,20 6,15 10,24 13,23 9,14 16,14" ICO:- |
  /usr/bin/python3 -c 'import sys; d = bytearray(sys.stdin.buffer.read()); d[2] = 2; d[10:14] = bytes(4); sys.stdout.buffer.write(d)' >cursor.cur
