#!/bin/sh
# Usage: on_smb_mount.sh PORT PASSWORD HOME PROGRAM ARGUMENTS...
# Runs PROGRAM in the test server's share as a Linux workstation reaches it: through an
# SMB client file system (smbnetfs, over FUSE) at HOME/mnt, with the client's settings in
# HOME. PROGRAM, a local file of the same name as one at the top of the share, is bound
# over that one (files reached through the client cannot be run) and run there, so that
# it finds its data tree on the mount. Run it in mount and process namespaces of its own
# (unshare --mount-proc --pid --fork): the mount and the client end with the script,
# however the test ends. The script ends with PROGRAM's status.
set -eu
port=$1 password=$2 home=$3 program=$4
shift 4
mkdir -p "$home/.smb" "$home/mnt"
printf '[global]\n  client min protocol = SMB2\n' >"$home/.smb/smb.conf"
printf 'auth "nobody" "%s"\nsmb_query_browsers "false"\n' "$password" >"$home/.smb/smbnetfs.conf"
chmod 600 "$home/.smb/smb.conf" "$home/.smb/smbnetfs.conf"
HOME=$home /usr/bin/smbnetfs "$home/mnt" -f 2>/dev/null &
tree="$home/mnt/127.0.0.1:$port/data"
tries=0
until [ -e "$tree/DATA" ]; do
  tries=$((tries + 1))
  [ $tries -le 200 ] || { echo "the share never appeared at $tree"; exit 125; }
  sleep 0.1
done
name=$(basename "$program")
mount --bind "$program" "$tree/$name"
cd "$tree"
status=0
"./$name" "$@" || status=$?
exit $status
