#include "network_thread.h"

#include "environment_roots.h"
#include "no_cookie_jar.h"

#include <QNetworkAccessManager>

namespace corvanta::http {

NetworkThread::NetworkThread() { thread_.setObjectName("corvanta-http"); }

NetworkThread::~NetworkThread() {
  if (!thread_.isRunning()) return;
  // The manager dies on its own thread; the bare context after the thread ends.
  QMetaObject::invokeMethod(
      context_.get(), [this] { manager_.reset(); }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

void NetworkThread::startOnce() {
  std::call_once(started_, [this] {
    context_ = std::make_unique<QObject>();
    context_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
          manager_ = std::make_unique<QNetworkAccessManager>();
          // The manager takes ownership of its jar.
          manager_->setCookieJar(new NoCookieJar(manager_.get()));
          manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
          manager_->setStrictTransportSecurityEnabled(false);
          // Reading the roots named in the environment takes a while: here,
          // before any request's timers run, rather than inside the first one.
          environmentTlsConfig();
        },
        Qt::BlockingQueuedConnection);
  });
}

void NetworkThread::post(std::function<void()> work) {
  startOnce();
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

}  // namespace corvanta::http
