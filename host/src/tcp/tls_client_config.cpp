#include "tls_client_config.h"

#include "root_authorities.h"

#include <QHostAddress>
#include <QSslKey>
#include <QSslSocket>

namespace corvanta::tcp {

namespace {

const QList<QSslCertificate>& compiledRoots() {
  static const QList<QSslCertificate> roots = [] {
    QList<QSslCertificate> parsed;
    for (std::string_view pem : compiledRootAuthorities())
      parsed += QSslCertificate::fromData(
          QByteArray(pem.data(), static_cast<qsizetype>(pem.size())), QSsl::Pem);
    return parsed;
  }();
  return roots;
}

bool isLabelChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

bool isDnsName(const std::string& host) {
  std::string name = host;
  if (!name.empty() && name.back() == '.') name.pop_back();  // the root label
  if (name.empty() || name.size() > 253) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('.', start), name.size());
    const std::string_view label(name.data() + start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!isLabelChar(c)) return false;
    start = end + 1;
  }
  // All-numeric names are dotted addresses, already tried as such.
  return name.find_first_not_of("0123456789.") != std::string::npos;
}

}  // namespace

QSslConfiguration buildTlsClientConfig(const QList<QSslCertificate>& extraRoots) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Setting the list also stops Qt from loading the system's roots on demand.
  config.setCaCertificates(compiledRoots() + extraRoots);
  config.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // The floor is the host's own, not whatever the system's OpenSSL allows.
  config.setProtocol(QSsl::TlsV1_2OrLater);
  config.setLocalCertificateChain({});
  config.setPrivateKey({});
  return config;
}

std::optional<std::string> invalidServerName(const std::string& host) {
  if (QHostAddress address; address.setAddress(QString::fromStdString(host))) return std::nullopt;
  if (isDnsName(host)) return std::nullopt;
  return std::string("invalid dns name");
}

}  // namespace corvanta::tcp
