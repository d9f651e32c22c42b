#pragma once

#include "access_policy.h"
#include "answer.h"
#include "app_handle.h"
#include "args.h"
#include "async_runtime.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace corvanta::shell {

enum class Mode {
  Sync,   // runs on the event-loop thread before the answer is sent
  Async,  // runs as a task on the async runtime, which answers when it ends
  // Runs off the event-loop thread, one call at a time per value of its
  // "path" argument (the state it works on), in the order the calls arrived:
  // for statements on shared state whose order is the page's, however long
  // one takes. Calls on another path do not wait for it.
  Serial,
  // As Serial, in a second lane of its path: one call at a time, in arrival
  // order, beside that path's Serial calls and never waiting for them (reads
  // that a long run of writes on the path would otherwise hold up).
  SerialAside,
  // Starts on the event-loop thread and answers later through the context's
  // `reply` (a dialog waiting for the user); the body returns no answer, or
  // an immediate one to refuse the call.
  Deferred,
};

// Delivers an answer; safe to call from any thread, called exactly once.
using Reply = std::function<void(const Answer&)>;

// The implicit arguments of a command body: never read from the JSON object.
struct CommandContext {
  AppHandle& app;
  const std::string& window;  // label of the calling window
  Reply reply = nullptr;      // set for Deferred commands only
};

// One page call as the shell hands it over.
struct Invocation {
  std::string command;
  Json args;  // a JSON object (null is read as an empty object)
  std::string window;
  std::shared_ptr<ChannelSink> channels;
  Reply respond;
};

// A call's argument text as its caller holds it: UTF-8 already, or the web
// channel's UTF-16, turned into UTF-8 only on the thread the command runs on
// (for a long text, tens of milliseconds the event loop keeps).
class ArgsText {
 public:
  ArgsText(std::string utf8) : utf8_(std::move(utf8)) {}
  ArgsText(const char* utf8) : utf8_(utf8) {}
  ArgsText(QString utf16) : utf16_(std::move(utf16)), isUtf16_(true) {}

  std::string utf8() && { return isUtf16_ ? utf16_.toStdString() : std::move(utf8_); }
  operator std::string() && { return std::move(*this).utf8(); }

 private:
  std::string utf8_;
  QString utf16_;
  bool isUtf16_ = false;
};

// The names of a command's arguments, in the order they are read.
template <typename... Ts>
struct Params {
  std::array<const char*, sizeof...(Ts)> names;
};

template <typename... Ts, typename... Names>
Params<Ts...> params(Names... names) {
  static_assert(sizeof...(Ts) == sizeof...(Names), "one name per argument");
  return Params<Ts...>{{names...}};
}

// "invalid args `name` for command `command`: reason"
std::string argumentError(const std::string& command, const std::string& argument,
                          const std::string& reason);
std::string unknownCommandError(const std::string& command);

// The table of page-callable commands and the dispatch of one invocation.
class CommandTable {
 public:
  // Answers none only when a Deferred body took the reply.
  using Handler = std::function<std::optional<Answer>(CommandContext&, const Json& args,
                                                      const ArgumentContext&)>;

  // Registers `name`; `body` takes the context and then the arguments in the
  // order of `p`, and returns the answer. A Deferred body returns
  // std::optional<Answer>: none when it keeps `context.reply` to answer later.
  template <typename... Ts, typename Body>
  void add(std::string name, Mode mode, Params<Ts...> p, Body body) {
    std::string command = name;
    Handler handler = [command, names = p.names, body = std::move(body)](
                          CommandContext& context, const Json& args,
                          const ArgumentContext& argumentContext) -> std::optional<Answer> {
      std::string failure;
      auto values = readAll<Ts...>(command, names, args, argumentContext, failure,
                                   std::index_sequence_for<Ts...>{});
      if (!values) return Answer::failure(failure);
      return std::apply(
          [&](auto&&... a) -> std::optional<Answer> { return body(context, std::move(a)...); },
          std::move(*values));
    };
    commands_[std::move(name)] = Entry{mode, std::move(handler)};
  }

  bool contains(const std::string& name) const { return commands_.count(name) != 0; }

  // Every later call is checked against `policy` by its calling window.
  void setAccessPolicy(std::shared_ptr<const AccessPolicy> policy) { policy_ = std::move(policy); }

  // A call as it arrives from a page: the arguments are JSON text, read on
  // the thread the command runs on (a large text then never holds up the
  // event loop for an Async or Serial command). Unknown commands and
  // unreadable argument text are answered here.
  void call(AppHandle& app, AsyncRuntime& runtime, Invocation invocation, ArgsText argsText) const;

 private:
  struct Entry {
    Mode mode;
    Handler handler;
  };

  template <typename T>
  static std::optional<T> readOne(const std::string& command, const char* name, const Json& args,
                                  const ArgumentContext& context, std::string& failure) {
    auto found = args.find(name);
    if (found == args.end()) {
      if constexpr (IsOptional<T>::value) return T{};
      failure =
          argumentError(command, name, "command " + command + " missing required key " + name);
      return std::nullopt;
    }
    try {
      return ArgumentReader<T>::read(*found, context);
    } catch (const ArgumentTypeError& error) {
      failure = argumentError(command, name, error.what());
    } catch (const Json::exception& error) {
      failure = argumentError(command, name, error.what());
    }
    return std::nullopt;
  }

  // Reads the arguments left to right; the first failure stops the reading.
  template <typename... Ts, std::size_t... I>
  static std::optional<std::tuple<Ts...>> readAll(
      const std::string& command, const std::array<const char*, sizeof...(Ts)>& names,
      const Json& args, const ArgumentContext& context, std::string& failure,
      std::index_sequence<I...>) {
    std::tuple<std::optional<Ts>...> read;
    bool ok = true;
    ((ok =
          ok &&
          (std::get<I>(read) = readOne<Ts>(command, names[I], args, context, failure)).has_value()),
     ...);
    if (!ok) return std::nullopt;
    return std::tuple<Ts...>{std::move(*std::get<I>(read))...};
  }

  static std::optional<Answer> run(const Entry& entry, AppHandle& app,
                                   const Invocation& invocation);
  // Reads `argsText` into the invocation; unreadable text is answered, and false.
  static bool parseArgs(Invocation& invocation, const std::string& argsText);
  // Reads `argsText` into the invocation and runs it; unreadable text is answered.
  static void parseAndRun(const Entry& entry, AppHandle& app, Invocation& invocation,
                          const std::string& argsText);

  std::unordered_map<std::string, Entry> commands_;
  std::shared_ptr<const AccessPolicy> policy_;
};

}  // namespace corvanta::shell
