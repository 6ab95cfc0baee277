# Sourced by the scripts that show the program under a virtual X server.

# gui_build TARGET...: builds the targets in the test build when there is one (build/), else in a
# release build (build/release, as scripts/run.sh makes it); sets $build to that folder.
gui_build() {
  build=build
  if [ ! -f build/CMakeCache.txt ]; then
    build=build/release
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_TESTS=OFF \
      -DORV_BENCH=OFF >/dev/null
  fi
  cmake --build "$build" --target "$@"
}

# start_xvfb WIDTHxHEIGHT: a virtual X server on a free display; sets $display and $xvfb_pid.
start_xvfb() {
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
}

# gui_start PROGRAM [ARG...]: starts a program under the virtual X server in the background, in a
# process group of its own and with a session bus of its own, as a desktop gives its programs;
# sets $app_pid. Without a bus the toolkit's accessibility starts one at the first window by
# forking inside the program, and in a sanitizer build that child can wait for good on a lock
# another thread held: the window never comes. The caller's environment (HOME, DISPLAY...) goes
# to the program. gui_stop ends the group: the program and its bus.
gui_start() {
  setsid dbus-run-session -- "$@" >/dev/null 2>&1 &
  app_pid=$!
}
gui_stop() {
  if [ -n "${app_pid:-}" ]; then kill -- "-$app_pid" 2>/dev/null || true; fi
}

# gui_session PROGRAM [ARG...]: runs a program to its end with a session bus of its own (see
# gui_start).
gui_session() {
  dbus-run-session -- "$@"
}
