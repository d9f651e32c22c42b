#!/usr/bin/env bash
# Installs what building, running and testing need: the Debian packages (the
# one list of them is below) and the npm packages pinned by package-lock.json.
# Quick when everything is present already.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # build
  build-essential cmake pkg-config clang-format
  # the host's libraries
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  qtkeychain-qt6-dev nlohmann-json3-dev libbrotli-dev libssl-dev libgl-dev libxkbcommon-dev
  # tests: GoogleTest, a display server, a Secret Service, fonts for the page
  libgtest-dev xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools fonts-dejavu-core
  # colour emoji for the page (the Secure Send lock, emoji in subjects and bodies)
  fonts-noto-color-emoji
  # real peers on loopback for the socket tests, and the root authorities compiled into the host
  socat openssl dovecot-imapd ca-certificates python3 sqlite3
  # an SMTP submission server (STARTTLS, implicit TLS, AUTH) for the SMTP client's tests
  python3-aiosmtpd
  # second real servers: Cyrus IMAP's shared parts and SASL tools (its imapd, which conflicts
  # with dovecot-imapd, is unpacked at test time) and exim as a second SMTP server
  cyrus-common sasl2-bin exim4-daemon-light
  # end-to-end: a plain browser, to open the built page outside the shell
  chromium
  # the tray's end-to-end tests: a window manager, pointer and focus control, and the D-Bus
  # bindings of the test tray host
  openbox xdotool python3-dbus python3-gi
  # the sign-in windows' tests: a test certificate authority the web engine trusts
  libnss3-tools
  # the unread badge's font and rasteriser, the desktop's default-application tool, and a
  # notification service for the notification tests
  libfreetype-dev libfontconfig-dev xdg-utils notification-daemon
  # the IMAP sync benchmark's reference client
  isync
  # the link checker's tests compare with the system's public suffix list
  publicsuffix
  # the secure-send tests decrypt an upload independently: Argon2id, HKDF and AES-GCM in Python
  python3-argon2 python3-cryptography
  # the page build
  nodejs
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${DEBIAN_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_version="$(node --version | sed 's/^v//')"
if ! printf '%s\n' "20.19.0" "$node_version" | sort -V -C; then
  echo "install-deps: Node.js 20.19 or newer is needed for the page build (found $node_version)" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
lock_hash="$(sha256sum package-lock.json | cut -d' ' -f1)"
stamp=node_modules/.corvanta-lock-hash
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_hash" ]; then
  echo "install-deps: npm ci"
  npm ci --no-audit --no-fund
  echo "$lock_hash" > "$stamp"
fi
