#include "dispatcher.h"

namespace corvanta::shell {

std::string argumentError(const std::string& command, const std::string& argument,
                          const std::string& reason) {
  return "invalid args `" + argument + "` for command `" + command + "`: " + reason;
}

std::string unknownCommandError(const std::string& command) {
  return "Command " + command + " not found";
}

Answer CommandTable::run(const Entry& entry, AppHandle& app, const Invocation& invocation) {
  static const Json kNoArguments = Json::object();
  const Json& args = invocation.args.is_null() ? kNoArguments : invocation.args;
  if (!args.is_object())
    return Answer::failure("invalid args for command `" + invocation.command +
                           "`: expected an object of named arguments, got " +
                           describeJsonValue(args));
  CommandContext context{app, invocation.window};
  ArgumentContext argumentContext{invocation.channels};
  try {
    return entry.handler(context, args, argumentContext);
  } catch (const std::exception& error) {
    // A body that fails unexpectedly still answers, so the page's call settles.
    return Answer::failure(invocation.command + ": " + error.what());
  }
}

bool CommandTable::dispatch(AppHandle& app, AsyncRuntime& runtime, Invocation invocation) const {
  auto found = commands_.find(invocation.command);
  if (found == commands_.end()) return false;
  const Entry& entry = found->second;
  if (entry.mode == Mode::Sync) {
    invocation.respond(run(entry, app, invocation));
    return true;
  }
  runtime.spawn([&entry, &app, invocation = std::move(invocation)] {
    invocation.respond(run(entry, app, invocation));
  });
  return true;
}

void CommandTable::call(AppHandle& app, AsyncRuntime& runtime, Invocation invocation,
                        const std::string& argsText) const {
  if (!contains(invocation.command)) {
    invocation.respond(Answer::failure(unknownCommandError(invocation.command)));
    return;
  }
  if (policy_) {
    if (auto refusal = policy_->refusal(invocation.window, invocation.command)) {
      invocation.respond(Answer::failure(*refusal));
      return;
    }
  }
  if (!argsText.empty()) {
    invocation.args = Json::parse(argsText, nullptr, false);
    if (invocation.args.is_discarded()) {
      invocation.respond(Answer::failure("invalid args for command `" + invocation.command +
                                         "`: the arguments are not valid JSON"));
      return;
    }
  }
  dispatch(app, runtime, std::move(invocation));
}

}  // namespace corvanta::shell
