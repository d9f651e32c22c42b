#!/usr/bin/env bash
# Starts a Dovecot IMAP server on 127.0.0.1 for one test run:
#   tests/servers/dovecot-imap.sh CERT_PEM KEY_PEM [OPTIONS]
# Options:
#   --capability "LIST"   the capabilities announced (imap_capability), to hide
#                         extensions such as MOVE, UIDPLUS or SASL-IR
#   --plaintext           allow logins without TLS
#   --imaps               also listen with TLS from the first byte
#   --config-extra TEXT   appended to the configuration (e.g. a namespace with
#                         special-use mailboxes)
# Everything lives in a fresh temporary folder and runs as the calling user.
# Prints "config=<path>" (for doveadm -c, e.g. `doveadm -c <path> save -u
# <user> -m INBOX < message` to deliver as another client would), then
# "imaps_port=<n>" with --imaps, and last "port=<n>" once the server accepts
# connections; then serves until its standard input closes (or it is
# signalled), stops Dovecot and removes the folder. Any user logs in with the
# password "pass"; STARTTLS and TLS use the given certificate.
set -euo pipefail

cert="$1"
key="$2"
shift 2
capability=""
disable_plaintext=yes
imaps_port=0
want_imaps=no
config_extra=""
while [ $# -gt 0 ]; do
  case "$1" in
    --capability) capability="$2"; shift 2 ;;
    --plaintext) disable_plaintext=no; shift ;;
    --imaps) want_imaps=yes; shift ;;
    --config-extra) config_extra="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
dir="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-dovecot-XXXXXX")"
# Dovecot's login and mail processes refuse to run as root; a root caller
# lends them the accounts the Debian package creates.
if [ "$(id -u)" -eq 0 ]; then
  user=dovecot
  group=dovecot
  login_user=dovenull
else
  user="$(id -un)"
  group="$(id -gn)"
  login_user="$user"
fi

stop() {
  if [ -f "$dir/dovecot.conf" ]; then
    dovecot -c "$dir/dovecot.conf" stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 0' INT TERM HUP

# shellcheck source=loopback.sh
. "$(dirname "${BASH_SOURCE[0]}")/loopback.sh"
mkdir -p "$dir/run" "$dir/state" "$dir/home"
chmod 755 "$dir"
chown "$user:$group" "$dir/home"

write_config() {
  cat > "$dir/dovecot.conf" <<CONF
protocols = imap
listen = 127.0.0.1
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
ssl = yes
ssl_cert = <$cert
ssl_key = <$key
disable_plaintext_auth = $disable_plaintext
default_internal_user = $user
default_internal_group = $group
default_login_user = $login_user
auth_mechanisms = plain
passdb {
  driver = static
  args = password=pass
}
userdb {
  driver = static
  args = uid=$(id -u "$user") gid=$(id -g "$user") home=$dir/home/%u allow_all_users=yes
}
mail_location = maildir:~/Maildir
# The mail processes run as the lent or calling account, whatever its uid.
first_valid_uid = $(id -u "$user")
# A throwaway store: no fsync, so bulk deliveries stay fast.
mail_fsync = never
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = $port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $imaps_port
    ssl = yes
  }
}
service anvil {
  chroot =
}
service auth {
  user = $user
}
service stats {
  unix_listener stats-reader {
    user = $user
  }
  unix_listener stats-writer {
    user = $user
  }
}
CONF
  if [ -n "$capability" ]; then
    printf 'protocol imap {\n  imap_capability = %s\n}\n' "$capability" >> "$dir/dovecot.conf"
  fi
  if [ -n "$config_extra" ]; then
    printf '%s\n' "$config_extra" >> "$dir/dovecot.conf"
  fi
}

# A port free when chosen can be taken by another test's server before
# Dovecot binds it; Dovecot then refuses to start, and a fresh pick is tried.
started=no
for _ in 1 2 3 4 5; do
  port="$(free_port)"
  if [ "$want_imaps" = yes ]; then imaps_port="$(free_port)"; fi
  write_config
  if dovecot -c "$dir/dovecot.conf"; then
    started=yes
    break
  fi
done
if [ "$started" = yes ] && wait_for_port "$port"; then
  echo "config=$dir/dovecot.conf"
  if [ "$want_imaps" = yes ]; then echo "imaps_port=$imaps_port"; fi
  echo "port=$port"
  cat >/dev/null || true
  exit 0
fi
echo "dovecot did not start:" >&2
cat "$dir/dovecot.log" >&2 || true
exit 1
