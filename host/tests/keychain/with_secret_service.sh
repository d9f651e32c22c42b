#!/bin/sh
# Runs a command inside a private D-Bus session with a Secret Service, for the
# suites that test the real credential store:
#   with_secret_service.sh [--absent | --locked] command...
# The default starts gnome-keyring unlocked with a test password; --locked
# starts it the same way (the test locks it); --absent starts a bus on which
# no Secret Service exists or can be activated. The suites read the session
# kind from CORVANTA_SECRET_SERVICE_TEST.
set -eu

session=available
case "${1:-}" in
  --absent) session=absent; shift ;;
  --locked) session=locked; shift ;;
  --available) shift ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export CORVANTA_SECRET_SERVICE_TEST="$session"
# The default collection, not a desktop's KWallet, whatever the host says.
export QTKEYCHAIN_BACKEND=libsecret
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL

if [ "$session" = absent ]; then
  # A session bus without service directories: nothing can be activated.
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-run-session --config-file="$work/bus.conf" -- "$@"
  exit
fi

dbus-run-session -- sh -c '
  eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
  "$@"' sh "$@"
