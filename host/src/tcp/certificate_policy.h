#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>

#include <string>
#include <vector>

namespace corvanta::tcp {

// Why the server's chain is refused under the host's own rules, whatever the
// system's TLS configuration allows: the leaf must name `host` in its
// subjectAltName the way browsers check it (RFC 6125: DNS names only against
// DNS entries, addresses only against iPAddress entries, a wildcard only as
// the whole left-most label, the subject's common name never), and every
// certificate the server sent that is not self-signed needs a key of at least
// 112 bits of strength (RSA 2048) and a signature without SHA-1 or MD5.
// Empty when the chain passes.
std::vector<std::string> certificatePolicyFaults(const QList<QSslCertificate>& chain,
                                                 const std::string& host);

// The refusal's cause: `faults` first, then what the TLS library found that
// the host does not decide itself (an expired or untrusted chain …). Qt's own
// name check is left out (ours replaces it), and so is its "unknown error"
// when a fault already says why.
std::string refusalCause(const std::vector<std::string>& faults, const QList<QSslError>& errors);

// The TLS library's errors that the host's own rules do not replace.
QList<QSslError> errorsBeyondPolicy(const QList<QSslError>& errors);

}  // namespace corvanta::tcp
