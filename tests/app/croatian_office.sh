#!/bin/sh
# Runs a Windows test program as on a Croatian Windows, under Wine: the user's language
# Croatian and the ANSI code page 1250 (Wine takes both from the Unix locale, which must
# be generated: scripts/install-deps does it), no LANG or LC_* in the program's own
# environment (cmd clears them), and drive S: mapped to a temporary folder.
#   croatian_office.sh PROGRAM.exe [ARGUMENTS]
set -eu
if ! locale -a 2>/dev/null | grep -qix 'hr_HR\.utf-\{0,1\}8'; then
  echo "the locale hr_HR.UTF-8 is not generated on this machine: run scripts/install-deps" >&2
  exit 1
fi
drive=$(mktemp -d)
cleanup() {
  rm -f "$WINEPREFIX/dosdevices/s:"
  rm -rf "$drive"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$drive" "$WINEPREFIX/dosdevices/s:"
# cmd reads "/" as the start of a switch: the program by its Windows path.
program=$(printf 'Z:%s' "$1" | tr / '\\')
shift
env -u LANG -u LC_ALL -u LANGUAGE LC_CTYPE=hr_HR.UTF-8 LC_MESSAGES=hr_HR.UTF-8 \
  wine cmd /c "set LANG=&& set LC_ALL=&& set LC_MESSAGES=&& set LC_CTYPE=&& $program $*"
