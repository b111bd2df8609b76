# A private X display for driving the window (sourced by e2e/run and the window benchmarks).
# start_private_display LOGFILE: starts Xvfb on the first free display from :90, exports DISPLAY
# and the variables the web view needs there, and sets XVFB_PID for stop_private_display.

start_private_display() {
  local log=$1 number
  XVFB_PID=""
  for number in $(seq 90 140); do
    [ -e "/tmp/.X${number}-lock" ] && continue
    Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >"$log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$number" ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$number" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$number" GDK_BACKEND=x11 NO_AT_BRIDGE=1
      # The web view renders on Xvfb as it is; with WEBKIT_DISABLE_DMABUF_RENDERER or
      # WEBKIT_DISABLE_COMPOSITING_MODE set, WebDriver screenshots never answer (WebKitGTK 2.50).
      unset WEBKIT_DISABLE_DMABUF_RENDERER WEBKIT_DISABLE_COMPOSITING_MODE
      return 0
    fi
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  echo "no free X display" >&2
  return 1
}

stop_private_display() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
