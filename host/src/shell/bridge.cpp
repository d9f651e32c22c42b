#include "bridge.h"

#include "async_runtime.h"
#include "structured_answer.h"

#include <QCoreApplication>
#include <QThread>

namespace corvanta::shell {

namespace {

// Runs `task` at once on the event-loop thread, else queues it there.
void onEventLoop(QObject* owner, std::function<void()> task) {
  if (QThread::currentThread() == owner->thread()) {
    task();
  } else {
    runOnEventLoop(std::move(task));
  }
}

class BridgeChannelSink : public ChannelSink {
 public:
  explicit BridgeChannelSink(Bridge* bridge) : bridge_(bridge) {}

  void sendChannelMessage(std::int64_t channelId, const Json& message) override {
    queue(&Bridge::channelMessage, channelId, QString::fromStdString(toWireText(message)));
  }

  void sendChannelTexts(std::int64_t channelId, const ChannelTexts& messages) override {
    if (messages.size() == 1) {
      queue(&Bridge::channelMessage, channelId, QString::fromUtf8(messages[0]));
      return;
    }
    // One signal for the lot: each signal is a message of its own between
    // the host and the web engine's process, encoded and decoded on its own.
    std::string array;
    array.reserve(messages.bytes() + messages.size() + 1);
    for (std::size_t i = 0; i < messages.size(); ++i) {
      array += i == 0 ? '[' : ',';
      array += messages[i];
    }
    array += ']';
    queue(&Bridge::channelMessages, channelId, QString::fromStdString(array));
  }

 private:
  using Signal = void (Bridge::*)(double, const QString&);

  // Always queued, even from the event-loop thread, so messages sent by a
  // command body arrive after the answer that announces them. The text is
  // made by the caller, which for a socket or a stream is off the event loop.
  void queue(Signal signal, std::int64_t channelId, QString text) {
    runOnEventLoop([bridge = bridge_, signal, channelId, text = std::move(text)] {
      if (bridge) emit(bridge.data()->*signal)(static_cast<double>(channelId), text);
    });
  }

  QPointer<Bridge> bridge_;  // copied, never dereferenced, off the event-loop thread
};

}  // namespace

Bridge::Bridge(Gate gate, Dispatch dispatch, QObject* parent)
    : QObject(parent),
      gate_(std::move(gate)),
      dispatch_(std::move(dispatch)),
      channels_(std::make_shared<BridgeChannelSink>(this)) {}

void Bridge::emitEvent(const std::string& name, const Json& payload) {
  emit hostEvent(QString::fromStdString(name), QString::fromStdString(toWireText(payload)));
}

void Bridge::invokePart(int callId, const QString& part) { parts_[callId].append(part); }

void Bridge::invoke(int callId, const QString& command, const QString& argsJson) {
  QString text;
  if (auto found = parts_.find(callId); found != parts_.end()) {
    text = std::move(found->second);
    parts_.erase(found);
    text.append(argsJson);
  } else {
    text = argsJson;
  }
  const std::string name = command.toStdString();
  if (auto refusal = gate_(name)) {
    emit answered(callId, false, QString::fromStdString(*refusal));
    return;
  }
  QPointer<Bridge> self(this);
  auto respond = [self, callId](const Answer& answer) {
    QObject* owner = QCoreApplication::instance();
    // Converted where the answer is made, which for a task is off the event loop.
    if (answer.ok() && answersAsStructure(answer.value())) {
      QJsonValue value = toQJsonValue(answer.value());
      onEventLoop(owner, [self, callId, value] {
        if (self) emit self->answeredValue(callId, value);
      });
      return;
    }
    QString payload =
        QString::fromStdString(answer.ok() ? toWireText(answer.value()) : answer.error());
    bool ok = answer.ok();
    onEventLoop(owner, [self, callId, ok, payload] {
      if (self) emit self->answered(callId, ok, payload);
    });
  };
  dispatch_(name, ArgsText(std::move(text)), channels_, std::move(respond));
}

}  // namespace corvanta::shell
