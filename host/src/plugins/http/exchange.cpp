/*
 * Drives one HTTP request and matches what Qt signals with what callers wait for. send builds the
 * Qt request and wires up the reply; onMetaData either follows a redirect, which calls send again,
 * or records the head. Results are kept in head_, failure_ and bodyEnded_, waiting callers in
 * headWaiter_ and bodyWaiter_, and answerHead and answerRead join the two, whichever side comes
 * first. State is touched on one thread only, so there is no lock.
 */
#include "exchange.h"

#include "environment_roots.h"
#include "redirects.h"
#include "transfer_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <map>

namespace corvanta::http {

namespace {

// Qt stops reading from the socket once this much of a body waits unread.
constexpr qint64 kReadBufferBytes = 1 << 20;

QNetworkRequest networkRequest(const RequestSpec& spec) {
  QNetworkRequest request(spec.url);
  // Repeated names travel as one field, values joined as RFC 9110 5.3 allows.
  std::map<QByteArray, QByteArray> fields;
  // The map sorts by lowercased name, so this list keeps the first-seen order and spelling:
  // "Accept: a", "X: 1", "accept: b" goes out as "Accept: a, b", then "X: 1".
  std::vector<QByteArray> order;
  for (const HeaderField& field : spec.headers) {
    const QByteArray key = field.name.toLower();
    auto [at, added] = fields.try_emplace(key, field.value);
    if (added)
      order.push_back(field.name);
    else
      at->second += ", " + field.value;
  }
  for (const QByteArray& name : order) request.setRawHeader(name, fields[name.toLower()]);

  // Qt hands each redirect back instead of following it, so followRedirect can check the target
  // first.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // HTTP/1.1 only: its reads honour the bounded read buffer, which is what
  // holds a fast server back while the page reads slowly.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  if (auto tls = environmentTlsConfig()) request.setSslConfiguration(*tls);
  return request;
}

int statusOf(const QNetworkReply& reply) {
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  return status.isValid() ? status.toInt() : 0;
}

}  // namespace

void Exchange::ReplyDeleter::operator()(QNetworkReply* reply) const {
  reply->abort();  // closes the connection of an unfinished response
  // Deferred, since a drop can happen inside a slot called by one of the reply's own signals, and
  // deleting the sender there would pull it away mid-call.
  reply->deleteLater();
}

// Only this exchange's own connections go: Qt wires the reply to its HTTP
// thread through signals too, and the abort travels over them.
void Exchange::dropReply() {
  if (!reply_) return;
  // Must come before the reset: abort emits finished, which would otherwise run onFinished on a
  // reply being dropped.
  disconnect(reply_.get(), nullptr, this, nullptr);
  reply_.reset();
}

Exchange::Exchange(QNetworkAccessManager& manager, RequestSpec spec,
                   std::chrono::milliseconds idleLimit, Release release)
    : manager_(manager), spec_(std::move(spec)), release_(std::move(release)) {
  headTimer_.setSingleShot(true);
  connect(&headTimer_, &QTimer::timeout, this,
          [this] { fail("timed out waiting for the response"); });
  if (spec_.headTimeout) headTimer_.start(*spec_.headTimeout);

  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(idleLimit);
  connect(&idleTimer_, &QTimer::timeout, this, [this] {
    dropReply();
    release_();
  });
  idleTimer_.start();
  send();
}

// Waiting callers are blocked on these futures; a promise destroyed without a value would throw
// broken_promise at them instead of giving an error text.
Exchange::~Exchange() {
  dropReply();
  if (headWaiter_) headWaiter_->set_value(Outcome<ResponseHead>::failure("request cancelled"));
  if (bodyWaiter_) bodyWaiter_->set_value(Outcome<BodyChunk>::failure("request cancelled"));
}

void Exchange::send() {
  const QNetworkRequest request = networkRequest(spec_);
  QNetworkReply* reply = nullptr;
  if (spec_.method == "HEAD")
    reply = manager_.head(request);
  else if (spec_.method == "GET")
    reply = manager_.get(request);
  else
    reply = manager_.sendCustomRequest(request, spec_.method, spec_.body);
  reply->setReadBufferSize(kReadBufferBytes);
  dropReply();
  reply_.reset(reply);
  connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::onMetaData);
  connect(reply, &QNetworkReply::readyRead, this, &Exchange::answerRead);
  connect(reply, &QNetworkReply::finished, this, &Exchange::onFinished);
}

void Exchange::onMetaData() {
  if (head_ || failure_) return;
  const int status = statusOf(*reply_);
  if (status == 0) return;
  // A redirect status without a Location, or in manual mode, is handed over as an ordinary
  // response.
  if (isRedirectStatus(status) && reply_->hasRawHeader("Location") &&
      spec_.redirect != RedirectMode::Manual) {
    followRedirect(status);
    return;
  }
  // The timer is started once, in the constructor, so its limit covers the whole redirect chain
  // and not each hop.
  headTimer_.stop();
  head_ = ResponseHead{status,
                       reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                       reply_->url(), redirects_ > 0, reply_->rawHeaderPairs()};
  answerHead();
  answerRead();
}

void Exchange::followRedirect(int status) {
  if (spec_.redirect == RedirectMode::Error)
    return fail("redirect refused: the request's redirect mode is error");
  if (++redirects_ > kMaxRedirects) return fail("too many redirects");
  const QUrl location = QUrl::fromEncoded(reply_->rawHeader("Location"));
  const QUrl to = reply_->url().resolved(location);
  if (auto why = redirectRefusal(reply_->url(), to)) return fail(*why);
  spec_ = redirectedRequest(spec_, status, to);
  send();  // replaces, and so aborts, the redirect's own reply
}

void Exchange::onFinished() {
  const QNetworkReply::NetworkError error = reply_->error();
  if (!head_ && !failure_) {
    // Some statuses (an unanswered 401) finish before announcing their head.
    if (!isTransferFailure(error)) onMetaData();
    // onMetaData may have followed a redirect, in which case reply_ is already the next,
    // unfinished reply; isFinished keeps that one from being failed as "no response".
    if (!head_ && !failure_ && reply_->isFinished())
      fail(isTransferFailure(error) ? describeTransferFailure(error) : "no response");
    return;
  }
  if (failure_) return;
  if (isTransferFailure(error))
    failure_ = "response body interrupted: " + describeTransferFailure(error);
  else
    bodyEnded_ = true;
  answerRead();
}

void Exchange::fail(std::string why) {
  // The first outcome stands: a later call neither replaces the reason nor turns a fully received
  // body into an error.
  if (failure_ || bodyEnded_) return;
  headTimer_.stop();
  failure_ = std::move(why);
  dropReply();
  answerHead();
  answerRead();
}

std::future<Outcome<ResponseHead>> Exchange::awaitHead() {
  std::promise<Outcome<ResponseHead>> waiter;
  auto result = waiter.get_future();
  // One waiter of each kind at a time: a second caller is refused at once and the first keeps
  // waiting.
  if (headWaiter_) {
    waiter.set_value(Outcome<ResponseHead>::failure("the response head is already awaited"));
    return result;
  }
  headWaiter_ = std::move(waiter);
  answerHead();
  waitingChanged();
  return result;
}

std::future<Outcome<BodyChunk>> Exchange::readBody(qint64 maxBytes) {
  std::promise<Outcome<BodyChunk>> waiter;
  auto result = waiter.get_future();
  if (bodyWaiter_) {
    waiter.set_value(Outcome<BodyChunk>::failure("a body read is already in progress"));
    return result;
  }
  bodyWaiter_ = std::move(waiter);
  // Set before answerRead, which may deliver buffered bytes straight away.
  bodyWanted_ = maxBytes;
  answerRead();
  waitingChanged();
  return result;
}

void Exchange::answerHead() {
  if (!headWaiter_) return;
  if (head_) {
    headWaiter_->set_value(Outcome<ResponseHead>::success(*head_));
  } else if (failure_) {
    headWaiter_->set_value(Outcome<ResponseHead>::failure(*failure_));
    release_();  // there is no body to read
  } else {
    return;
  }
  headWaiter_.reset();
  waitingChanged();
}

void Exchange::answerRead() {
  // With no reader waiting, the bytes stay in Qt's bounded buffer.
  if (!bodyWaiter_) return;
  // Tested first, so a failure wins over bytes still buffered.
  if (failure_) {
    bodyWaiter_->set_value(Outcome<BodyChunk>::failure(*failure_));
    release_();
  } else if (!head_) {
    return;
  } else if (reply_ && reply_->bytesAvailable() > 0) {
    // Buffered bytes go out before the end is reported: 10 bytes left after the transfer ended,
    // read 4 at a time, give 4, 4 and 2, then an empty chunk marked done.
    bodyWaiter_->set_value(Outcome<BodyChunk>::success({reply_->read(bodyWanted_), false}));
  } else if (bodyEnded_) {
    bodyWaiter_->set_value(Outcome<BodyChunk>::success({{}, true}));
    release_();
  } else {
    return;
  }
  // The members are still valid after release_, because the owner frees this object on a later
  // turn of the loop.
  bodyWaiter_.reset();
  waitingChanged();
}

// The idle clock runs only while no page call waits on this exchange.
void Exchange::waitingChanged() {
  if (headWaiter_ || bodyWaiter_)
    idleTimer_.stop();
  else
    idleTimer_.start();
}

}  // namespace corvanta::http
