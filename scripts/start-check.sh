#!/usr/bin/env bash
# Starts Orvanet (the test build's program when there is one) under a virtual X server several
# times in a row, as scripts/screenshot.sh starts it and without any session bus of the caller's,
# each from a fresh home, and checks that every start shows the main window:
#   scripts/start-check.sh [COUNT]      (10 starts by default; about 2 to 5 seconds each)
# Prints one line per start and exits non-zero when a start shows no main window in time.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10}
scripts/setup.sh
. scripts/gui.sh
gui_build Orvanet
unset DBUS_SESSION_BUS_ADDRESS

work=$(mktemp -d)
trap 'gui_stop; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb 1280x860

# True when a window of the main frame's title is mapped and viewable.
main_window_shown() {
  local id
  for id in $(DISPLAY="$display" xwininfo -root -tree 2>/dev/null |
    sed -n 's/^ *\(0x[0-9a-f]*\) "Vantrel Orvanet.*/\1/p'); do
    if DISPLAY="$display" xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then return 0; fi
  done
  return 1
}

failed=0
for ((i = 1; i <= count; i++)); do
  home="$work/$i"
  mkdir -p "$home/home" "$home/runtime"
  chmod 700 "$home/runtime"
  HOME="$home/home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/home/.config" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    gui_start "$build/bin/Orvanet"
  shown=no
  SECONDS=0
  while ((SECONDS < ${ORV_START_CHECK_WAIT:-60})); do
    if main_window_shown; then
      shown=yes
      break
    fi
    sleep 0.25
  done
  echo "start $i: $([ $shown = yes ] && echo "main window shown after about ${SECONDS}s" || echo "NO main window")"
  [ $shown = yes ] || failed=$((failed + 1))
  gui_stop
  # The group ends with the program; the next start gets a fresh one.
  for ((w = 0; w < 40; w++)); do kill -0 -- "-$app_pid" 2>/dev/null || break; sleep 0.25; done
  kill -9 -- "-$app_pid" 2>/dev/null || true
  app_pid=
done
echo "start check: $((count - failed)) of $count starts showed the main window"
((failed == 0))
