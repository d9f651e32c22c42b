/*
 * Registers the page's dialog commands and turns their arguments into request structs for the
 * functions that build the dialogs. A command either returns a refusal at once or shows its dialog
 * and hands over context.reply, through which the answer comes later. The commands share shell_, a
 * holder that started fills, so they can be registered before the shell exists.
 */
#include "dialog_plugin.h"

#include "file_dialogs.h"
#include "message_box.h"
#include "shell/shell.h"

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::JsonList;
using shell::Mode;
using shell::params;
using std::optional;
using std::string;

namespace {

using ShellRef = std::shared_ptr<QPointer<shell::Shell>>;

// Looks the calling window up when the command runs, not when it is registered, because the holder
// may still be empty at registration.
QWidget* parentFor(const ShellRef& shell, const string& window) {
  // Tests the QPointer inside the shared holder: it is null before started and again once the
  // shell is destroyed.
  if (!*shell) return nullptr;
  return (*shell)->window(window);
}

// Fills the request's filters, or answers the argument error.
optional<Answer> withFilters(const string& command, const optional<JsonList>& filters,
                             dialogs::FileDialogRequest& request) {
  // No filters given is not an error; the request keeps its empty list and the dialog shows
  // without a filter.
  if (!filters) return std::nullopt;
  auto names = dialogs::nameFiltersOf(command, *filters);
  if (auto* failure = std::get_if<string>(&names)) return Answer::failure(*failure);
  request.nameFilters = std::get<QStringList>(names);
  return std::nullopt;
}

}  // namespace

// Writes through the shared pointer instead of replacing it, so the copies captured by the
// commands see the shell too. Assigning a new shared_ptr here would leave them with the empty one.
void DialogPlugin::started(shell::Shell& shell) { *shell_ = &shell; }

void DialogPlugin::addCommands(shell::CommandTable& table) const {
  table.add("plugin:dialog|open", Mode::Deferred,
            params<optional<string>, optional<string>, optional<bool>, optional<bool>,
                   optional<JsonList>>("title", "defaultPath", "directory", "multiple", "filters"),
            [shell = shell_](CommandContext& context, optional<string> title,
                             optional<string> defaultPath, optional<bool> directory,
                             optional<bool> multiple, optional<JsonList> filters) {
              // Filled by position, so the order must follow the fields of FileDialogRequest. The
              // empty braces are the name filters, which withFilters sets next.
              dialogs::FileDialogRequest request{std::move(title),
                                                 std::move(defaultPath),
                                                 {},
                                                 directory.value_or(false),
                                                 multiple.value_or(false)};
              // Must come before the dialog is shown: once the dialog holds the reply, a refusal
              // returned here would be a second answer.
              if (auto refusal = withFilters("plugin:dialog|open", filters, request))
                return refusal;
              dialogs::showOpenDialog(parentFor(shell, context.window), request, context.reply);
              // An empty optional means there is no answer yet; the dialog gives it through the
              // reply.
              return optional<Answer>();
            });
  table.add("plugin:dialog|save", Mode::Deferred,
            params<optional<string>, optional<string>, optional<JsonList>>("title", "defaultPath",
                                                                           "filters"),
            [shell = shell_](CommandContext& context, optional<string> title,
                             optional<string> defaultPath, optional<JsonList> filters) {
              // The directory and multiple flags stay false, as they apply to opening only.
              dialogs::FileDialogRequest request{std::move(title), std::move(defaultPath), {}};
              if (auto refusal = withFilters("plugin:dialog|save", filters, request))
                return refusal;
              dialogs::showSaveDialog(parentFor(shell, context.window), request, context.reply);
              return optional<Answer>();
            });
  table.add(
      "plugin:dialog|message", Mode::Deferred,
      params<string, optional<string>, optional<string>, optional<string>, optional<string>,
             optional<string>, optional<string>, optional<string>>(
          "message", "title", "kind", "buttons", "okLabel", "cancelLabel", "yesLabel", "noLabel"),
      [shell = shell_](CommandContext& context, string message, optional<string> title,
                       optional<string> kind, optional<string> buttons, optional<string> okLabel,
                       optional<string> cancelLabel, optional<string> yesLabel,
                       optional<string> noLabel) -> optional<Answer> {
        // Also filled by position. All fields but the first have the same type, so two swapped
        // ones would still compile and show up only as wrong texts.
        dialogs::MessageRequest request{
            std::move(message), std::move(title),       std::move(kind),     std::move(buttons),
            std::move(okLabel), std::move(cancelLabel), std::move(yesLabel), std::move(noLabel)};
        // A returned text means that no box was shown and the reply was not used, so the refusal
        // is answered here.
        if (auto refusal =
                dialogs::showMessage(parentFor(shell, context.window), request, context.reply))
          return Answer::failure(*refusal);
        return std::nullopt;
      });
}

}  // namespace corvanta
