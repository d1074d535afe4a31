#!/usr/bin/env bash
# Writes a Windows icon (.ico) holding the given PNG images, whose names end in -SIZE.png
# (packaging/icons keeps them): the ICO format allows PNG entries, so no image tool is needed.
#   make-ico.sh OUT.ico icons/jp.tyld.Tyld-16.png icons/jp.tyld.Tyld-32.png ...
set -euo pipefail
out=$1; shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
{
  le16 0; le16 1; le16 $#          # reserved, type icon, count
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    size=${png##*-}; size=${size%.png}
    bytes=$(stat -c %s "$png")
    dim=$((size >= 256 ? 0 : size))  # 0 means 256
    printf "\\x$(printf %02x $dim)\\x$(printf %02x $dim)"
    le16 0                           # no palette, reserved
    le16 1; le16 32                  # planes, bits per pixel
    le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  cat "$@"
} > "$out.tmp"
mv "$out.tmp" "$out"
