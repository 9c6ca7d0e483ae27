#!/bin/sh
# Usage: smb_share_in_folder.sh PORT PASSWORD HOME FOLDER PROGRAM ARGUMENTS...
# Mounts the test server's network (smbnetfs, over FUSE, with the client's settings in
# HOME) at FOLDER, a folder of the data tree, as when a share is mounted inside a client
# folder, and runs PROGRAM. Run it in a mount namespace of its own (unshare --mount
# --propagation private): the client ends with the script, and the mount with both.
# The script ends with PROGRAM's status.
set -eu
port=$1 password=$2 home=$3 mount_point=$4
shift 4
. "$(dirname "$0")/smbnetfs_mount.sh"
status=0
"$@" || status=$?
exit $status
