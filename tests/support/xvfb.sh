#!/bin/sh
# One X server (Xvfb) for a whole test run, for the Windows programs' windows under
# Wine: "start N" starts it on display :N and returns once it takes connections;
# "stop N" ends it. The display number is the build's own, so that two builds on one
# machine test side by side.
set -eu
display=${2:?usage: xvfb.sh start|stop DISPLAY-NUMBER}
pid_file=${TMPDIR:-/tmp}/delvoka-xvfb-$display.pid
case "${1:-}" in
  start)
    if [ -e "/tmp/.X11-unix/X$display" ]; then
      # An X server of an earlier run that was cut short, or another program's.
      if [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null; then sleep 1; fi
      [ -e "/tmp/.X11-unix/X$display" ] && { echo "display :$display is taken" >&2; exit 1; }
    fi
    # The server outlives this script: it must not hold its output open.
    # A session of its own: the test run ends the process group of each test.
    setsid Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    echo $! >"$pid_file"
    tries=0
    until [ -e "/tmp/.X11-unix/X$display" ]; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { echo "Xvfb did not start on :$display" >&2; exit 1; }
      sleep 0.1
    done
    ;;
  stop)
    [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
    rm -f "$pid_file"
    ;;
  *)
    echo "usage: xvfb.sh start|stop DISPLAY-NUMBER" >&2
    exit 64
    ;;
esac
