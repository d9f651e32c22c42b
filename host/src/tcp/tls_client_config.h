#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <optional>
#include <string>

namespace corvanta::tcp {

// A TLS client configuration that trusts the compiled-in roots (plus
// `extraRoots`, which only test builds pass), verifies the peer, presents no
// client certificate, speaks TLS 1.2 or later and keeps Qt's default ciphers.
// Built anew for every handshake; the peer's chain is further held to
// `certificatePolicyFaults`.
QSslConfiguration buildTlsClientConfig(const QList<QSslCertificate>& extraRoots);

// Why `host` cannot name a TLS server (neither a DNS name nor an IP
// address), or none when it can.
std::optional<std::string> invalidServerName(const std::string& host);

}  // namespace corvanta::tcp
