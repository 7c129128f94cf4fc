#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from tuvo.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the repository.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 32 48 256; do
  rsvg-convert --width "$size" --height "$size" --output "tuvo-$size.png" tuvo.svg
done
# The Windows icon (src/win/tuvo.ico): 16, 32 and 48 pixels, each in 16 colours,
# 256 colours and 32-bit colour (needs ImageMagick).
images=()
for size in 16 32 48; do
  images+=(\( "tuvo-$size.png" -colors 16 \) \( "tuvo-$size.png" -colors 256 \) "tuvo-$size.png")
done
convert "${images[@]}" ../../win/tuvo.ico
