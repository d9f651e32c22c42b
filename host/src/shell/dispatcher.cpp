#include "dispatcher.h"

#include "json_text.h"

#include <atomic>

namespace corvanta::shell {

namespace {

// The answer of a Deferred command: delivered once whatever calls it, and if
// every copy goes without answering (a dialog torn down), the call still
// settles with a failure instead of leaving the page waiting.
class PendingReply {
 public:
  PendingReply(std::string command, Reply deliver)
      : command_(std::move(command)), deliver_(std::move(deliver)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { send(Answer::failure(command_ + ": the command ended without an answer")); }

  void send(const Answer& answer) {
    if (!done_.exchange(true)) deliver_(answer);
  }

 private:
  std::string command_;
  Reply deliver_;
  std::atomic_bool done_{false};
};

// The lane of a Serial call: its "path" argument; calls without one share a
// lane (their argument error is answered there, in order). A SerialAside
// call's lane is its path's with a mark no file path holds.
std::string serialLane(Mode mode, const Json& args) {
  std::string lane;
  if (args.is_object()) {
    auto path = args.find("path");
    if (path != args.end() && path->is_string()) lane = path->get<std::string>();
  }
  if (mode == Mode::SerialAside) lane += std::string(1, '\0') + "aside";
  return lane;
}

Reply onceOnly(const std::string& command, Reply deliver) {
  auto pending = std::make_shared<PendingReply>(command, std::move(deliver));
  return [pending](const Answer& answer) { pending->send(answer); };
}

}  // namespace

std::string argumentError(const std::string& command, const std::string& argument,
                          const std::string& reason) {
  return "invalid args `" + argument + "` for command `" + command + "`: " + reason;
}

std::string unknownCommandError(const std::string& command) {
  return "Command " + command + " not found";
}

std::optional<Answer> CommandTable::run(const Entry& entry, AppHandle& app,
                                        const Invocation& invocation) {
  static const Json kNoArguments = Json::object();
  const Json& args = invocation.args.is_null() ? kNoArguments : invocation.args;
  if (!args.is_object())
    return Answer::failure("invalid args for command `" + invocation.command +
                           "`: expected an object of named arguments, got " +
                           describeJsonValue(args));
  CommandContext context{app, invocation.window,
                         entry.mode == Mode::Deferred ? invocation.respond : Reply()};
  ArgumentContext argumentContext{invocation.channels};
  try {
    std::optional<Answer> answer = entry.handler(context, args, argumentContext);
    if (!answer && entry.mode != Mode::Deferred)
      return Answer::failure(invocation.command + ": the command gave no answer");
    return answer;
  } catch (const std::exception& error) {
    // A body that fails unexpectedly still answers, so the page's call settles.
    return Answer::failure(invocation.command + ": " + error.what());
  }
}

bool CommandTable::parseArgs(Invocation& invocation, const std::string& argsText) {
  if (argsText.empty()) return true;
  invocation.args = readJsonText(argsText);
  if (!invocation.args.is_discarded()) return true;
  invocation.respond(Answer::failure("invalid args for command `" + invocation.command +
                                     "`: the arguments are not valid JSON"));
  return false;
}

void CommandTable::parseAndRun(const Entry& entry, AppHandle& app, Invocation& invocation,
                               const std::string& argsText) {
  if (!parseArgs(invocation, argsText)) return;
  if (auto answer = run(entry, app, invocation)) invocation.respond(*answer);
}

void CommandTable::call(AppHandle& app, AsyncRuntime& runtime, Invocation invocation,
                        ArgsText argsText) const {
  auto found = commands_.find(invocation.command);
  if (found == commands_.end()) {
    invocation.respond(Answer::failure(unknownCommandError(invocation.command)));
    return;
  }
  if (policy_) {
    if (auto refusal = policy_->refusal(invocation.window, invocation.command)) {
      invocation.respond(Answer::failure(*refusal));
      return;
    }
  }
  const Entry& entry = found->second;
  if (entry.mode == Mode::Deferred)
    invocation.respond = onceOnly(invocation.command, std::move(invocation.respond));
  if (entry.mode == Mode::Sync || entry.mode == Mode::Deferred) {
    parseAndRun(entry, app, invocation, std::move(argsText).utf8());
    return;
  }
  if (entry.mode == Mode::Async) {
    runtime.spawn([&entry, &app, invocation = std::move(invocation),
                   argsText = std::move(argsText)]() mutable {
      parseAndRun(entry, app, invocation, std::move(argsText).utf8());
    });
    return;
  }
  // Serial: read in arrival order on the ordered worker, then queued in the
  // lane of the path it names, so a long statement on one database holds up
  // only the calls on that database.
  runtime.spawnOrdered([&entry, &app, &runtime, invocation = std::move(invocation),
                        argsText = std::move(argsText)]() mutable {
    if (!parseArgs(invocation, std::move(argsText).utf8())) return;
    // Named first: the task below takes the invocation, arguments and all.
    const std::string lane = serialLane(entry.mode, invocation.args);
    runtime.spawnInLane(lane, [&entry, &app, invocation = std::move(invocation)] {
      if (auto answer = run(entry, app, invocation)) invocation.respond(*answer);
    });
  });
}

}  // namespace corvanta::shell
