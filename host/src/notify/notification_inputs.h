#pragma once

#include "shell/args.h"

#include <optional>
#include <string>

namespace corvanta::notify {

// The argument "input" of `notify_email`: a JSON object, or an array of the
// six members in this order. Members not listed are ignored.
struct NotifyEmailInput {
  std::string title;
  std::string body;
  std::optional<std::string> threadId;    // "thread_id"
  std::optional<std::string> emailId;     // "email_id"
  shell::Json data;                       // "data"
  std::optional<std::string> avatarPath;  // "avatar_path"
};

// The argument "input" of `notify_calendar`: an object, or an array of the
// five members in this order.
struct NotifyCalendarInput {
  std::string title;
  std::string body;
  std::string eventThread;  // "event_thread"
  shell::Json data;         // "data"
  bool critical = false;
};

}  // namespace corvanta::notify

namespace corvanta::shell {

template <>
struct ArgumentReader<notify::NotifyEmailInput> {
  static notify::NotifyEmailInput read(const Json& value, const ArgumentContext&);
};

template <>
struct ArgumentReader<notify::NotifyCalendarInput> {
  static notify::NotifyCalendarInput read(const Json& value, const ArgumentContext&);
};

}  // namespace corvanta::shell
