#include "notify_commands.h"

#include "avatar_cache.h"
#include "freedesktop_notifier.h"
#include "lib/commands.h"
#include "platform/utf8_path.h"

#include <iostream>

namespace corvanta::notify {

void showCalendarNotification(Notifier& notifier, const NotifyCalendarInput& input) {
  // The event thread, data and urgency have no counterpart in the
  // notification shown here: heading and text only.
  if (auto error = notifier.show({input.title, input.body, std::nullopt}))
    std::cerr << "[notify] calendar notify failed: " << *error << std::endl;
}

}  // namespace corvanta::notify

namespace corvanta {

using shell::CommandContext;
using shell::Mode;
using shell::params;

void addNotificationCommands(shell::CommandTable& table) {
  table.add("notify_email", Mode::Sync, params<notify::NotifyEmailInput>("input"),
            [](CommandContext&, const notify::NotifyEmailInput& input) {
              if (auto error =
                      notify::sessionNotifier().show({input.title, input.body, input.avatarPath}))
                std::cerr << "[notify] new-mail notify failed: " << *error << std::endl;
              return shell::Answer::success();
            });
  table.add("notify_calendar", Mode::Sync, params<notify::NotifyCalendarInput>("input"),
            [](CommandContext&, const notify::NotifyCalendarInput& input) {
              notify::showCalendarNotification(notify::sessionNotifier(), input);
              return shell::Answer::success();
            });
  // Notifications carry no actions back to the page and are not withdrawn
  // here; the call is accepted so the page's clean-up path stays uniform.
  table.add("cancel_notification", Mode::Sync, params<std::string>("emailId"),
            [](CommandContext&, const std::string&) { return shell::Answer::success(); });
  table.add("cache_avatar", Mode::Sync,
            params<std::string, std::string, shell::Bytes>("sha", "contentType", "bytes"),
            [](CommandContext&, const std::string& sha, const std::string& contentType,
               const shell::Bytes& bytes) {
              auto stored =
                  notify::AvatarCache(notify::avatarFolder()).store(sha, contentType, bytes);
              if (auto* error = std::get_if<std::string>(&stored))
                return shell::Answer::failure(*error);
              return shell::Answer::success(path_to_utf8(std::get<std::filesystem::path>(stored)));
            });
}

}  // namespace corvanta
