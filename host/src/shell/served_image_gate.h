#pragma once

#include "served_images.h"

#include <QWebEngineUrlRequestInterceptor>

#include <string>

namespace corvanta::shell {

// Sees every request of one window's page: a served image's address goes
// through only when it was made for this window and is still unused. A page
// without a gate (a viewer, a sign-in popup) is never admitted any.
class ServedImageGate : public QWebEngineUrlRequestInterceptor {
 public:
  ServedImageGate(std::string window, ServedImages& served, QObject* parent)
      : QWebEngineUrlRequestInterceptor(parent), window_(std::move(window)), served_(served) {}

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    if (ServedImages::isServedUrl(url) && !served_.admit(window_, url)) info.block(true);
  }

 private:
  std::string window_;
  ServedImages& served_;
};

}  // namespace corvanta::shell
