#include "notification_inputs.h"

#include <vector>

namespace corvanta::shell {

namespace {

// The members of a record argument in their array order, read from either
// form. Messages follow the argument readers' wording: "missing field `x`",
// "invalid length n, expected struct X with k elements".
class RecordFields {
 public:
  RecordFields(const Json& value, const char* structName, std::vector<const char*> names)
      : value_(value), names_(std::move(names)) {
    const std::string expected = std::string("struct ") + structName;
    if (value.is_array()) {
      if (value.size() != names_.size())
        throw ArgumentTypeError("invalid length " + std::to_string(value.size()) + ", expected " +
                                expected + " with " + std::to_string(names_.size()) + " elements");
    } else if (!value.is_object()) {
      throwInvalidType(value, expected);
    }
  }

  // The member, or none when it is absent (an object without it).
  const Json* find(std::size_t index) const {
    if (value_.is_array()) return &value_[index];
    auto found = value_.find(names_[index]);
    return found == value_.end() ? nullptr : &*found;
  }

  std::string text(std::size_t index) const {
    const Json* member = find(index);
    if (!member) throw ArgumentTypeError(std::string("missing field `") + names_[index] + "`");
    if (!member->is_string()) throwInvalidType(*member, "a string");
    return member->get<std::string>();
  }

  std::optional<std::string> optionalText(std::size_t index) const {
    const Json* member = find(index);
    if (!member || member->is_null()) return std::nullopt;
    if (!member->is_string()) throwInvalidType(*member, "a string");
    return member->get<std::string>();
  }

  bool boolean(std::size_t index) const {
    const Json* member = find(index);
    if (!member) throw ArgumentTypeError(std::string("missing field `") + names_[index] + "`");
    if (!member->is_boolean()) throwInvalidType(*member, "a boolean");
    return member->get<bool>();
  }

  Json any(std::size_t index) const {
    const Json* member = find(index);
    return member ? *member : Json();
  }

 private:
  const Json& value_;
  std::vector<const char*> names_;
};

}  // namespace

notify::NotifyEmailInput ArgumentReader<notify::NotifyEmailInput>::read(const Json& value,
                                                                        const ArgumentContext&) {
  const RecordFields fields(value, "NotifyEmailInput",
                            {"title", "body", "thread_id", "email_id", "data", "avatar_path"});
  notify::NotifyEmailInput input;
  input.title = fields.text(0);
  input.body = fields.text(1);
  input.threadId = fields.optionalText(2);
  input.emailId = fields.optionalText(3);
  input.data = fields.any(4);
  input.avatarPath = fields.optionalText(5);
  return input;
}

notify::NotifyCalendarInput ArgumentReader<notify::NotifyCalendarInput>::read(
    const Json& value, const ArgumentContext&) {
  const RecordFields fields(value, "NotifyCalendarInput",
                            {"title", "body", "event_thread", "data", "critical"});
  notify::NotifyCalendarInput input;
  input.title = fields.text(0);
  input.body = fields.text(1);
  input.eventThread = fields.text(2);
  input.data = fields.any(3);
  input.critical = fields.boolean(4);
  return input;
}

}  // namespace corvanta::shell
