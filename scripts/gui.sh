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
