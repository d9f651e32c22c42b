#pragma once

#include "event_stream_parser.h"
#include "stream_signals.h"

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace corvanta::sse {

// How long a stream waits for the server's response before it gives up.
inline constexpr int kResponseTimeoutMs = 15'000;

// One server-sent-event stream: sends its GET, reports each frame and ends
// with exactly one close, unless it is stopped first. Lives on the network
// thread; deleting it aborts the request.
class EventStream : public QObject {
  Q_OBJECT

 public:
  EventStream(QNetworkRequest request, std::shared_ptr<StreamSignals> reports,
              StreamLimits limits = {});
  ~EventStream() override;

  void start(QNetworkAccessManager& manager);

 private:
  void onResponse();
  void onBody();
  void onFinished();
  void onResponseTimeout();
  // Ends the stream with one close, whatever ends it.
  void finish(const std::string& reason);
  std::string summary() const;

  QNetworkRequest request_;
  std::shared_ptr<StreamSignals> reports_;
  EventStreamParser parser_;
  QPointer<QNetworkReply> reply_;
  QTimer responseTimer_;
  QElapsedTimer sinceStart_;
  std::optional<int> status_;  // a 2xx status once the body is being read
  std::string version_;
  std::int64_t frames_ = 0;
  std::int64_t bytes_ = 0;
  bool finished_ = false;
};

}  // namespace corvanta::sse
