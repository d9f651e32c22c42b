#!/bin/sh
# Makes a test certificate authority (ca.pem, ca.key) and a server certificate
# it signed for localhost (server.pem, server.key) in <folder>. Shared by the
# page tests and the benchmarks.
# Usage: make-test-pki.sh <folder> <authority common name>
set -eu
dir="$1"
cn="$2"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$cn" -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=DNS:localhost\n' > ext.cnf
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf \
  -out server.pem 2>/dev/null
