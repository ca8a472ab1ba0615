#!/bin/bash
# Draws the welcome screen's banner pictures: welcome_pictures.sh <folder>
set -e
C=/usr/bin/convert
[ -x $C ] || C=convert
out=${1:-.}
B="DejaVu-Sans-Bold"; R="DejaVu-Sans"
# Left part of the banner: a dark band with the greeting.
$C -size 80x380 gradient:'#23416f'-'#3d5f93' -rotate -90 \
  -fill '#ffffff' -font $B -pointsize 18 -annotate +16+34 'Welcome to Quillmoor' \
  -fill '#c6d5ec' -font $R -pointsize 11 -annotate +16+56 'Your files, mail and settings kept safe' \
  -type TrueColor BMP3:$out/welcome_banner.bmp
# Right corner of the banner: a shield over the band's end.
$C -size 69x80 xc:'#3d5f93' \
  -fill '#dfe8f6' -stroke '#23416f' -strokewidth 2 \
  -draw "polygon 18,16 51,16 51,40 34,62 18,40" \
  -fill '#d9822b' -stroke none -draw "rectangle 30,24 38,46" -draw "rectangle 24,30 44,38" \
  -type TrueColor BMP3:$out/welcome_corner.bmp
