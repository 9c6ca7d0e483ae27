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
mount_point=$home/mnt
. "$(dirname "$0")/smbnetfs_mount.sh"
name=$(basename "$program")
mount --bind "$program" "$share/$name"
cd "$share"
status=0
"./$name" "$@" || status=$?
exit $status
