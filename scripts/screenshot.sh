#!/usr/bin/env bash
# Builds Orvanet when needed, starts it under a virtual X server with a document open and saves a
# screenshot: scripts/screenshot.sh OUT.png [FILE-TO-OPEN...]
# Without files it opens a small generated image. Settings and data go to a throw-away home.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screenshot.sh OUT.png [FILE...]}
shift || true
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
scripts/setup.sh
. scripts/gui.sh
gui_build Orvanet

work=$(mktemp -d)
trap 'gui_stop; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
files=("$@")
if ((${#files[@]} == 0)); then
  /usr/bin/python3 - "$work/sample.png" <<'PY'
import sys
from PIL import Image, ImageDraw
im = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
d = ImageDraw.Draw(im)
d.polygon([(16, 8), (16, 112), (44, 86), (62, 124), (78, 116), (60, 80), (100, 80)], fill=(40, 40, 40, 255),
          outline=(255, 255, 255, 255))
im.save(sys.argv[1])
PY
  files=("$work/sample.png")
fi

start_xvfb 1280x860
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb gui_start "$build/bin/Orvanet" "${files[@]}"
sleep "${ORV_SCREENSHOT_WAIT:-4}"
DISPLAY="$display" import -window root "$out"
echo "screenshot: $out"
