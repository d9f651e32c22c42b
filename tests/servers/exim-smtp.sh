#!/usr/bin/env bash
# Starts exim as an SMTP submission server on 127.0.0.1 for one test run:
#   tests/servers/exim-smtp.sh CERT_PEM KEY_PEM PASSWORD
# One port offers STARTTLS (AUTH only after it), 8BITMIME and SMTPUTF8. AUTH
# PLAIN and LOGIN accept any user name with PASSWORD. A sender at
# "refused.example" and a recipient at "nowhere.example" are refused; every
# accepted message is discarded after it is logged. Everything lives in a fresh
# temporary folder. Prints "mainlog=<path>" (exim's own log of each message)
# and last "port=<n>" once the server accepts connections; then serves until
# its standard input closes (or it is signalled), stops exim and removes the
# folder.
set -euo pipefail

cert="$1"
key="$2"
password="$3"
dir="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-exim-XXXXXX")"
daemon_pid=""
stop() {
  if [ -n "$daemon_pid" ]; then
    kill "$daemon_pid" 2>/dev/null || true
    wait "$daemon_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 0' INT TERM HUP

# shellcheck source=loopback.sh
. "$(dirname "${BASH_SOURCE[0]}")/loopback.sh"
port="$(free_port)"
mkdir -p "$dir/spool" "$dir/log"
cp "$cert" "$dir/cert.pem"
cp "$key" "$dir/key.pem"
# Exim expands "$" in its configuration: the password is passed in hex.
password_hex="$(printf '%s' "$password" | od -An -tx1 | tr -d ' \n')"
cat > "$dir/exim.conf" <<CONF
primary_hostname = exim.test
spool_directory = $dir/spool
log_file_path = $dir/log/%slog
pid_file_path = $dir/exim.pid
local_interfaces = 127.0.0.1
daemon_smtp_ports = $port
tls_advertise_hosts = *
tls_certificate = $dir/cert.pem
tls_privatekey = $dir/key.pem
accept_8bitmime = true
smtputf8_advertise_hosts = *
auth_advertise_hosts = \${if eq{\$tls_in_cipher}{}{}{*}}
log_selector = +8bitmime +received_recipients +smtp_protocol_error
acl_smtp_mail = check_mail
acl_smtp_rcpt = check_rcpt
message_size_limit = 50M

begin acl
check_mail:
  deny senders = *@refused.example
       message = sender refused
  accept
check_rcpt:
  deny domains = nowhere.example
       message = no such user here
  accept authenticated = *
  deny message = authentication required

begin routers
discard:
  driver = redirect
  data = :blackhole:

begin authenticators
plain:
  driver = plaintext
  public_name = PLAIN
  server_prompts = :
  server_condition = \${if eq{\${hex2b64:$password_hex}}{\${str2b64:\$auth3}}}
  server_set_id = \$auth2
login:
  driver = plaintext
  public_name = LOGIN
  server_prompts = Username:: : Password::
  server_condition = \${if eq{\${hex2b64:$password_hex}}{\${str2b64:\$auth2}}}
  server_set_id = \$auth1
CONF
# A root caller hands the spool, the log and the key to the account exim switches
# to; the configuration stays the caller's, as exim insists.
chmod 755 "$dir"
chmod 644 "$dir/exim.conf"
if [ "$(id -u)" -eq 0 ]; then
  chown -R Debian-exim:Debian-exim "$dir/spool" "$dir/log" "$dir/cert.pem" "$dir/key.pem"
fi

exim4 -C "$dir/exim.conf" -bdf -odf &
daemon_pid=$!
if wait_for_port "$port" "$daemon_pid"; then
  echo "mainlog=$dir/log/mainlog"
  echo "port=$port"
  cat >/dev/null || true
  exit 0
fi
echo "exim did not start:" >&2
cat "$dir/log/"* >&2 2>/dev/null || true
exit 1
