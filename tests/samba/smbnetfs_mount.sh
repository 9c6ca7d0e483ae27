# Sourced by the scripts that reach the test server as a Linux workstation does: with
# port, password, home and mount_point set, mounts the server's network there (smbnetfs,
# over FUSE, with the client's settings in home) and waits until the share appears;
# share then names its folder. The client ends with the shell that sourced this.
mkdir -p "$home/.smb" "$mount_point"
printf '[global]\n  client min protocol = SMB2\n' >"$home/.smb/smb.conf"
printf 'auth "nobody" "%s"\nsmb_query_browsers "false"\n' "$password" >"$home/.smb/smbnetfs.conf"
chmod 600 "$home/.smb/smb.conf" "$home/.smb/smbnetfs.conf"
HOME=$home /usr/bin/setpriv --pdeathsig KILL /usr/bin/smbnetfs "$mount_point" -f 2>/dev/null &
share="$mount_point/127.0.0.1:$port/data"
tries=0
until [ -e "$share/DATA" ]; do
  tries=$((tries + 1))
  [ $tries -le 200 ] || { echo "the share never appeared at $share"; exit 125; }
  sleep 0.1
done
