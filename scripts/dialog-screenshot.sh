#!/usr/bin/env bash
# Builds the dialog viewer when needed and saves a picture of one of Orvanet's dialogs, shown by
# its template id under a virtual X server with sample values:
#   scripts/dialog-screenshot.sh ID OUT.png      one dialog
#   scripts/dialog-screenshot.sh --all FOLDER    every dialog the viewer knows, as FOLDER/<id>.png
set -euo pipefail
cd "$(dirname "$0")/.."
usage='usage: scripts/dialog-screenshot.sh ID OUT.png | --all FOLDER'
what=${1:?$usage}
out=${2:?$usage}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
scripts/setup.sh
. scripts/gui.sh
gui_build OrvDialogViewer

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1280x860
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
viewer() {
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    gui_session "$build/bin/OrvDialogViewer" "$@"
}
if [ "$what" = --all ]; then
  mkdir -p "$out"
  for id in $(viewer --list); do viewer "$id" "$out/$id.png"; done
else
  viewer "$what" "$out"
fi
