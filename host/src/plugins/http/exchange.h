#pragma once

#include "outcome.h"
#include "request_spec.h"

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

class QNetworkAccessManager;

namespace corvanta::http {

// One request and its response, on the network thread: sends it, follows
// redirects through the URL gate, hands over the head once and the body piece
// by piece as the page asks. The body is pulled, never pushed: Qt reads from
// the socket only while its bounded buffer has room, so a slow reader holds
// the server back instead of filling memory.
class Exchange : public QObject {
 public:
  // Asks the owner to free this exchange (later, never from inside a call).
  using Release = std::function<void()>;

  Exchange(QNetworkAccessManager& manager, RequestSpec spec, std::chrono::milliseconds idleLimit,
           Release release);
  ~Exchange() override;  // aborts the transfer; waiting calls fail as cancelled

  std::future<Outcome<ResponseHead>> awaitHead();
  std::future<Outcome<BodyChunk>> readBody(qint64 maxBytes);

 private:
  struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const;
  };

  void send();
  void dropReply();
  void onMetaData();
  void onFinished();
  void followRedirect(int status);
  void fail(std::string why);
  void answerHead();
  void answerRead();
  void waitingChanged();

  QNetworkAccessManager& manager_;
  RequestSpec spec_;
  std::unique_ptr<QNetworkReply, ReplyDeleter> reply_;
  int redirects_ = 0;
  std::optional<ResponseHead> head_;
  std::optional<std::string> failure_;
  bool bodyEnded_ = false;
  std::optional<std::promise<Outcome<ResponseHead>>> headWaiter_;
  std::optional<std::promise<Outcome<BodyChunk>>> bodyWaiter_;
  qint64 bodyWanted_ = 0;
  QTimer headTimer_;
  QTimer idleTimer_;  // frees a response the page has stopped asking for
  Release release_;
};

}  // namespace corvanta::http
