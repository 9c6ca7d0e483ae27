#!/bin/sh
# One wineserver for a whole test run, in the Wine prefix that WINEPREFIX names (on the
# X server that DISPLAY names, for the windows' tests):
# "start [DPI]" makes the prefix when it is new, sets its system DPI (96, 100 %, unless
# given) and keeps the server up after the last program ends; "stop" ends it. A program
# then starts in a tenth of a second.
set -eu
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    # The server and the services Wine starts outlive this script: they must not hold
    # its output open, or the test run would wait for them.
    # (A server already running for the prefix refuses to start again; it serves.)
    wineserver -p </dev/null >/dev/null 2>&1 || true
    # The first program of a new prefix makes it (some seconds); later ones find it.
    log="$WINEPREFIX-start.log"
    wine cmd.exe /c exit </dev/null >"$log" 2>&1
    # The test run's X server has no window manager: Wine draws the windows' frames
    # itself, as Windows does (the screenshot shows the caption bar), and hands no
    # window to a manager, for which it would wait two seconds at every window shown.
    for setting in Decorated Managed; do
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v $setting /d N /f </dev/null >>"$log" 2>&1
    done
    # Read by each program as it starts: one aware of the DPI sees it, the others 96.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${2:-96}" /f </dev/null >>"$log" 2>&1
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: wine_server.sh start [DPI] | stop" >&2
    exit 64
    ;;
esac
