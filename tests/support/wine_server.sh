#!/bin/sh
# One wineserver for a whole test run, in the Wine prefix that WINEPREFIX names:
# "start" makes the prefix when it is new and keeps the server up after the last
# program ends; "stop" ends it. A program then starts in a tenth of a second.
set -eu
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX"
    # The server and the services Wine starts outlive this script: they must not hold
    # its output open, or the test run would wait for them.
    # (A server already running for the prefix refuses to start again; it serves.)
    wineserver -p </dev/null >/dev/null 2>&1 || true
    # The first program of a new prefix makes it (some seconds); later ones find it.
    wine cmd.exe /c exit </dev/null >"$WINEPREFIX/../wine-start.log" 2>&1
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: wine_server.sh start|stop" >&2
    exit 64
    ;;
esac
