#!/bin/sh
# Makes a test certificate authority, a server certificate it signed for
# localhost and 127.0.0.1, and an NSS database under <home>/.pki/nssdb that
# trusts the authority, which is where the web engine looks for trust.
# Usage: make_test_authority.sh <folder> <home>
set -eu
dir="$1"
home="$2"
mkdir -p "$dir" "$home/.pki/nssdb"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=Corvanta Test Authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
  -extfile server.ext 2>/dev/null
certutil -N -d "sql:$home/.pki/nssdb" --empty-password
certutil -A -d "sql:$home/.pki/nssdb" -n corvanta-test-authority -t "C,," -i ca.pem
