#include "environment_roots.h"

#include <QDir>
#include <QSslCertificate>
#include <QString>

#include <mutex>
#include <utility>

namespace corvanta::http {

namespace {

QList<QSslCertificate> certificatesIn(const QString& file, const QString& dir) {
  QList<QSslCertificate> found;
  if (!file.isEmpty()) found += QSslCertificate::fromPath(file, QSsl::Pem);
  if (!dir.isEmpty())
    for (const QString& name : QDir(dir).entryList({"*.pem", "*.crt"}, QDir::Files))
      found += QSslCertificate::fromPath(QDir(dir).filePath(name), QSsl::Pem);
  return found;
}

}  // namespace

std::optional<QSslConfiguration> environmentTlsConfig() {
  const QString file = qEnvironmentVariable("SSL_CERT_FILE");
  const QString dir = qEnvironmentVariable("SSL_CERT_DIR");
  if (file.isEmpty() && dir.isEmpty()) return std::nullopt;

  // Reading the system's roots takes a while: once per pair of values.
  static std::mutex lock;
  static std::pair<QString, QString> cachedFor;
  static std::optional<QSslConfiguration> cached;
  const std::lock_guard guard(lock);
  if (!cached || cachedFor != std::pair(file, dir)) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Setting the list stops Qt's on-demand loading, so the system's roots go in too.
    config.setCaCertificates(QSslConfiguration::systemCaCertificates() + certificatesIn(file, dir));
    cached = config;
    cachedFor = {file, dir};
  }
  return cached;
}

}  // namespace corvanta::http
