#pragma once

#include "answer.h"
#include "channel.h"
#include "dispatcher.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace corvanta::shell {

// The object a page reaches as "corvantaHost" over its QWebChannel. Calls and
// answers carry JSON as text so the host's JSON reader sees exactly what the
// page sent (integers beyond 53 bits included); large success values go as a
// structure instead, which the page decodes once. It never logs arguments or
// results: they carry keys, secrets and message text.
class Bridge : public QObject {
  Q_OBJECT

 public:
  // Decides whether a call may reach the dispatcher; on refusal it returns the
  // error text for the page.
  using Gate = std::function<std::optional<std::string>(const std::string& command)>;
  // Hands a call to the dispatcher; `respond` settles it from any thread.
  using Dispatch = std::function<void(const std::string& command, ArgsText argsJson,
                                      std::shared_ptr<ChannelSink> channels,
                                      std::function<void(const Answer&)> respond)>;

  Bridge(Gate gate, Dispatch dispatch, QObject* parent = nullptr);

  // Emits a host-to-page event on this page. Call on the event-loop thread.
  void emitEvent(const std::string& name, const Json& payload);

 public slots:
  // `argsJson` is the call's whole argument text, or its last part after the
  // parts sent for the same id.
  void invoke(int callId, const QString& command, const QString& argsJson);
  // One part of a large call's argument text, in order. The channel decodes
  // each message whole on the event-loop thread, so a page sends a long text
  // in parts and the loop is never held by one of them for long.
  void invokePart(int callId, const QString& part);
  // Parts whose call never came, left by a page that went away: the next
  // page numbers its calls from the start again.
  void forgetParts() { parts_.clear(); }

 signals:
  // ok: `payload` is the JSON text of the value; else the error text itself.
  void answered(int callId, bool ok, const QString& payload);
  // A success value whose text reaches kStructuredAnswerBytes.
  void answeredValue(int callId, const QJsonValue& value);
  void hostEvent(const QString& name, const QString& payloadJson);
  void channelMessage(double channelId, const QString& messageJson);
  // Several messages of one channel in order, as the JSON text of an array.
  void channelMessages(double channelId, const QString& messagesJson);

 private:
  Gate gate_;
  Dispatch dispatch_;
  std::unordered_map<int, QString> parts_;
  std::shared_ptr<ChannelSink> channels_;
};

}  // namespace corvanta::shell
