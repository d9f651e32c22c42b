#include "socket_thread.h"

namespace corvanta::tcp {

SocketThread::SocketThread() : context_(std::make_unique<QObject>()) {
  thread_.setObjectName("corvanta-tcp");
  context_->moveToThread(&thread_);
  thread_.start();
}

SocketThread::~SocketThread() {
  // Pumps and their sockets die on the thread that owns them.
  QMetaObject::invokeMethod(
      context_.get(),
      [this] {
        for (QObject* child : context_->children()) delete child;
      },
      Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

void SocketThread::post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

}  // namespace corvanta::tcp
