#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own under a window manager, as on a desktop:
# Xvfb picks a free display, openbox manages the windows, and both end with the test.
# Usage: tests/with-window-manager.sh PROGRAM [ARGUMENTS...]
set -uo pipefail

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 30 seconds for the file to hold a line.
wait_for_line() {
  for _ in $(seq 300); do
    [ -s "$1" ] && grep -q . "$1" && return 0
    sleep 0.1
  done
  return 1
}

# -noreset: without it the server resets whenever its last client leaves.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for_line "$work/display"; then
  echo "Xvfb gave no display" >&2; cat "$work/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# openbox runs the start-up command once it manages the screen. Its settings and cache stay here.
XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" \
  openbox --sm-disable --startup "sh -c 'echo up > $work/wm'" 2>"$work/openbox.log" &
wm_pid=$!
if ! wait_for_line "$work/wm"; then
  echo "openbox did not start on $DISPLAY" >&2; cat "$work/openbox.log" >&2; exit 1
fi

# The programs draw nothing with OpenGL; the X11 GL integration would only load the system's GL
# driver, which leaks at exit on some machines and so fails the leak check.
QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none "$@"
