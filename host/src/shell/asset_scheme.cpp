#include "asset_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace corvanta::shell {

void registerAppScheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure so the page gets a secure context (crypto.subtle, storage); CORS
  // so module scripts and workers load from it.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (!isAppUrl(url)) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (ServedImages::isServedUrl(url)) {
    serveImage(job);
    return;
  }
  decoders_.start(
      [this, job = QPointer<QWebEngineUrlRequestJob>(job), path = url.path().toStdString()] {
        std::optional<ServedAsset> asset = serveAsset(assets_, path);
        // Posted to the handler, which outlives every decode; the job may not.
        QMetaObject::invokeMethod(
            this, [job, asset = std::move(asset)] { replyWithAsset(job, asset); },
            Qt::QueuedConnection);
      });
}

void AssetSchemeHandler::replyWithAsset(const QPointer<QWebEngineUrlRequestJob>& job,
                                        const std::optional<ServedAsset>& asset) {
  if (!job) return;
  if (!asset) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);  // owned by the job, freed with it
  body->setData(asset->body);
  body->open(QIODevice::ReadOnly);
  job->reply(asset->mimeType, body);
}

void AssetSchemeHandler::serveImage(QWebEngineUrlRequestJob* job) {
  // Only a document of the application's own origin may load it: a message
  // body's sandboxed frame has an opaque origin and gets nothing.
  const QUrl initiator = job->initiator();
  std::optional<ServedImages::Image> image;
  if (served_ && isAppUrl(initiator) && initiator.path().isEmpty())
    image = served_->take(job->requestUrl());
  if (!image) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto* body = new QBuffer(job);  // owned by the job, freed with it
  body->setData(std::move(image->bytes));
  body->open(QIODevice::ReadOnly);
  job->reply(image->mimeType, body);
}

}  // namespace corvanta::shell
