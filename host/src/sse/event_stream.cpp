/*
 * Runs one HTTP GET as a long-lived event stream and passes what arrives to StreamSignals. The
 * reply's signals drive it: onResponse accepts or refuses the status, onBody feeds the parser and
 * reports its frames, and onFinished or the response timer ends it. `status_` stays empty until a
 * 2xx answer is seen, and `finished_` is set once the close is being reported, so late signals
 * find nothing to do.
 */
#include "event_stream.h"

#include "plugins/http/transfer_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

namespace corvanta::sse {

EventStream::EventStream(QNetworkRequest request, std::shared_ptr<StreamSignals> reports,
                         StreamLimits limits)
    : request_(std::move(request)), reports_(std::move(reports)), parser_(limits) {
  responseTimer_.setSingleShot(true);
  connect(&responseTimer_, &QTimer::timeout, this, &EventStream::onResponseTimeout);
}

EventStream::~EventStream() {
  if (reply_) {
    // abort() can emit finished at once, so the signals are cut first; otherwise onFinished would
    // run on an object being destroyed. No close is reported on this path.
    reply_->disconnect(this);
    reply_->abort();
    delete reply_.data();
  }
}

void EventStream::start(QNetworkAccessManager& manager) {
  sinceStart_.start();
  const QUrl url = request_.url();
  if (!url.isValid() || url.isRelative()) {
    finish("send-failed: builder error: relative or invalid URL");
    return;
  }
  // Only web addresses: the network stack would also read local files.
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
    finish("send-failed: builder error: URL scheme is not allowed");
    return;
  }
  reply_ = manager.get(request_);
  reply_->setParent(this);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &EventStream::onResponse);
  connect(reply_, &QNetworkReply::readyRead, this, &EventStream::onBody);
  connect(reply_, &QNetworkReply::finished, this, &EventStream::onFinished);
  responseTimer_.start(kResponseTimeoutMs);
}

void EventStream::onResponse() {
  // onBody and onFinished call this too, and the metadata signal can repeat, so a status already
  // accepted is not read again.
  if (status_ || finished_) return;
  const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!code.isValid()) return;
  responseTimer_.stop();
  const int status = code.toInt();
  if (status < 200 || status > 299) {
    // This path bypasses finish() because the refused status must be reported while `status_`
    // stays empty: a 404 closes with 404 and "http-404", without a summary.
    finished_ = true;
    reports_->close(status, "http-" + std::to_string(status));
    reply_->disconnect(this);
    reply_->abort();
    return;
  }
  status_ = status;
  version_ =
      reply_->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool() ? "HTTP/2.0" : "HTTP/1.1";
}

void EventStream::onBody() {
  if (!status_) onResponse();
  if (!status_ || finished_) return;
  const QByteArray chunk = reply_->readAll();
  bytes_ += chunk.size();
  for (const StreamFrame& frame : parser_.feed({chunk.constData(), std::size_t(chunk.size())})) {
    if (frame.isComment) {
      reports_->event("ping", "");
      continue;
    }
    ++frames_;
    reports_->event(frame.type, frame.data);
  }
  // Frames completed before the overflow have been reported by now, so the close comes after them.
  if (const auto& overflow = parser_.overflow()) {
    reply_->disconnect(this);
    reply_->abort();
    finish("error: " + *overflow);
  }
}

void EventStream::onFinished() {
  if (finished_) return;
  if (!status_) onResponse();
  if (finished_) return;
  if (status_) {
    // The remaining body is read before the error is looked at, so a connection lost midway still
    // delivers its last complete frames. An event without its closing blank line is not reported.
    onBody();  // whatever arrived with the end
    if (finished_) return;
  }
  const QNetworkReply::NetworkError error = reply_->error();
  if (!status_) {
    finish("send-failed: " + http::describeTransferFailure(error));
  } else if (error != QNetworkReply::NoError) {
    finish("error: " + http::describeTransferFailure(error));
  } else {
    finish("eof");
  }
}

void EventStream::onResponseTimeout() {
  if (status_ || finished_) return;
  // Disconnected before the abort, so that onFinished cannot report the cancelled transfer as the
  // reason in place of the timeout.
  reply_->disconnect(this);
  reply_->abort();
  finish("send-failed: no response within " + std::to_string(kResponseTimeoutMs / 1000) + " s");
}

void EventStream::finish(const std::string& reason) {
  if (finished_) return;
  finished_ = true;
  responseTimer_.stop();
  // A stream that got a 2xx answer reports how long it ran and what it carried.
  reports_->close(status_, status_ ? reason + summary() : reason);
}

// The time runs from start(), so it includes the wait for the response; comment lines are not
// counted as frames. A result looks like " (after 12.3s, 4 frames, 210 bytes, HTTP/2.0)".
std::string EventStream::summary() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", double(sinceStart_.elapsed()) / 1000.0);
  return std::string(" (after ") + seconds + "s, " + std::to_string(frames_) + " frames, " +
         std::to_string(bytes_) + " bytes, " + version_ + ")";
}

}  // namespace corvanta::sse
