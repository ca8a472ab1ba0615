#!/bin/bash
# Draws the registry browser's image strip: registry_pictures.sh <folder>
# Five 16 x 16 images on magenta (the transparent colour): a closed key
# folder, an open one, a string value, a binary value and the computer.
set -e
C=/usr/bin/convert
out=${1:-.}
$C -size 80x16 xc:'#ff00ff' +antialias \
  -fill '#e8c15a' -stroke '#8a6a1c' -strokewidth 1 \
  -draw "rectangle 1,4 14,13" -draw "rectangle 1,2 6,4" \
  -draw "rectangle 17,4 30,13" -draw "polygon 19,7 32,7 29,13 17,13" \
  -fill '#ffffff' -stroke '#4e6f9f' -draw "rectangle 33,2 46,13" \
  -fill '#b03030' -stroke none -draw "rectangle 35,5 38,10" -draw "rectangle 40,5 44,10" \
  -fill '#ffffff' -stroke '#4e6f9f' -draw "rectangle 49,2 62,13" \
  -fill '#2f62a8' -stroke none -draw "rectangle 51,5 52,10" -draw "rectangle 55,5 58,10" \
  -fill '#ffffff' -draw "rectangle 56,6 57,9" \
  -fill '#c9d6e8' -stroke '#3a4f6e' -draw "rectangle 65,1 78,10" \
  -fill '#3f8fd8' -stroke none -draw "rectangle 67,3 76,8" \
  -fill '#8c97a6' -draw "rectangle 69,11 74,12" -draw "rectangle 66,13 77,14" \
  -type TrueColor BMP3:$out/registry_tree.bmp
