#pragma once

#include <QSslConfiguration>

#include <optional>

namespace corvanta::http {

// The TLS configuration of the platform fetch when OpenSSL's documented
// SSL_CERT_FILE or SSL_CERT_DIR names extra authorities: the system's roots
// plus those. Qt's backend looks only in fixed system folders, so without this
// an authority a person (or a test) trusts there would reach curl but not us.
// None when neither is set: the request keeps Qt's own configuration.
std::optional<QSslConfiguration> environmentTlsConfig();

}  // namespace corvanta::http
