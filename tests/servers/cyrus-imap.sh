#!/usr/bin/env bash
# Starts a Cyrus IMAP server on 127.0.0.1 for one test run:
#   tests/servers/cyrus-imap.sh CERT_PEM KEY_PEM [--suppress "CAPS"] [USER...]
# Debian's cyrus-imapd package conflicts with dovecot-imapd, so its imapd is
# taken from the package file itself (apt-get download, unpacked with dpkg -x
# into build/cyrus-imapd, kept there for later runs); master and the tools
# come from cyrus-common. Everything else lives in a fresh temporary folder.
# --suppress hides capabilities (such as MOVE) from clients. Each USER (default: user1 … user20) logs in with the password "pass"; its
# INBOX, Sent, Drafts and Trash are made at the first login. Prints
# "imaps_port=<n>" and last "port=<n>" (STARTTLS) once the server accepts
# connections; then serves until its standard input closes (or it is
# signalled), stops Cyrus and removes the folder.
set -euo pipefail

cert="$1"
key="$2"
shift 2
suppress=""
if [ "${1:-}" = --suppress ]; then suppress="$2"; shift 2; fi
users=("$@")
if [ ${#users[@]} -eq 0 ]; then users=($(seq -f "user%g" 1 20)); fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
cache="${CORVANTA_CYRUS_CACHE:-$root/build/cyrus-imapd}"
imapd="$cache/usr/lib/cyrus/bin/imapd"
if [ ! -x "$imapd" ]; then
  download="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-cyrus-deb-XXXXXX")"
  # The archive's own version matching the installed cyrus-common.
  version="$(dpkg-query -W -f='${Version}' cyrus-common)"
  (cd "$download" && apt-get download -q "cyrus-imapd=$version" >&2)
  mkdir -p "$cache"
  dpkg -x "$download"/cyrus-imapd_*.deb "$cache"
  rm -rf "$download"
fi

dir="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-cyrus-XXXXXX")"
master_pid=""
stop() {
  if [ -n "$master_pid" ]; then
    kill "$master_pid" 2>/dev/null || true
    wait "$master_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 0' INT TERM HUP

# shellcheck source=loopback.sh
. "$(dirname "${BASH_SOURCE[0]}")/loopback.sh"
port="$(free_port)"
imaps_port="$(free_port)"
mkdir -p "$dir/config/db" "$dir/config/socket" "$dir/spool" "$dir/socket" "$dir/tls"
# The server reads its key as the account it runs as.
cp "$cert" "$dir/tls/cert.pem"
cp "$key" "$dir/tls/key.pem"
cat > "$dir/imapd.conf" <<CONF
configdirectory: $dir/config
defaultpartition: default
partition-default: $dir/spool
admins: cyrus
sasl_pwcheck_method: auxprop
sasl_auxprop_plugin: sasldb
sasl_sasldb_path: $dir/sasldb2
sasl_mech_list: PLAIN LOGIN
allowplaintext: yes
tls_server_cert: $dir/tls/cert.pem
tls_server_key: $dir/tls/key.pem
unixhierarchysep: yes
altnamespace: yes
autocreate_quota: 0
autocreate_inbox_folders: Sent | Drafts | Trash
autocreate_subscribe_folders: Sent | Drafts | Trash
xlist-sent: Sent
xlist-drafts: Drafts
xlist-trash: Trash
idlesocket: $dir/socket/idle
notifysocket: $dir/socket/notify
lmtpsocket: $dir/socket/lmtp
proc_path: $dir/proc
mboxname_lockpath: $dir/lock
duplicate_db_path: $dir/config/deliver.db
statuscache_db_path: $dir/config/statuscache.db
syslog_prefix: corvanta-cyrus
CONF
if [ -n "$suppress" ]; then echo "suppress_capabilities: $suppress" >> "$dir/imapd.conf"; fi
cat > "$dir/cyrus.conf" <<CONF
START {
  recover cmd="/usr/lib/cyrus/bin/ctl_cyrusdb -C $dir/imapd.conf -r"
}
SERVICES {
  imap cmd="$imapd -C $dir/imapd.conf" listen="127.0.0.1:$port" prefork=0
  imaps cmd="$imapd -s -C $dir/imapd.conf" listen="127.0.0.1:$imaps_port" prefork=0
}
EVENTS {
}
DAEMON {
}
CONF
for user in "${users[@]}"; do
  echo pass | saslpasswd2 -p -c -f "$dir/sasldb2" "$user"
done
# A root caller hands the folder to the account Cyrus switches to.
if [ "$(id -u)" -eq 0 ]; then chown -R cyrus:mail "$dir"; fi

/usr/lib/cyrus/bin/master -C "$dir/imapd.conf" -M "$dir/cyrus.conf" -p "$dir/master.pid" &
master_pid=$!
if wait_for_port "$port" "$master_pid"; then
  echo "imaps_port=$imaps_port"
  echo "port=$port"
  cat >/dev/null || true
  exit 0
fi
echo "cyrus did not start" >&2
exit 1
