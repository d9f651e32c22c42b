/*
 * Runs the sign-in window and reports either the redirect address or a cancellation as an event.
 * Opening validates the address, then moves to the event-loop thread to replace an existing
 * window, create the new one and start navigation. The navigation filter and the close handler
 * share a completion flag, so a close that follows a matched redirect is not reported as a
 * cancellation. Both commands share one slot, which is how the close command finds the window.
 */
#include "oauth_popup_commands.h"

#include "address_summary.h"
#include "lib/runtime_log.h"
#include "popup_slot.h"
#include "redirect_match.h"

#include <memory>

namespace corvanta {

using oauth::addressSummary;
using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

constexpr const char* kLabel = "oauth-popup";
const oauth::PopupSpec kSpec{kLabel, "Sign in", 600, 720, 420, 600};

void progress(const std::string& text) { append_runtime_log("native:oauth-popup", text); }

// Decides each top-frame navigation: the redirect is reported and never
// loaded, anything else the engine can load goes ahead.
oauth::NavigationFilter redirectFilter(shell::AppHandle& app, QString prefix,
                                       std::shared_ptr<bool> completed,
                                       std::weak_ptr<oauth::PopupSlot> slot) {
  // A weak reference avoids keeping the slot alive from inside the window that the slot's
  // destructor deletes.
  return [&app, prefix = std::move(prefix), completed, slot](const QUrl& target) {
    progress("navigation: " + addressSummary(target));
    // The full address, query included, is what gets matched and sent in the event; the log lines
    // take the summary instead.
    const QString address = target.toString(QUrl::FullyEncoded);
    if (!oauth::redirectMatches(address, prefix)) {
      if (oauth::isLoadableInPopup(target)) return true;
      progress("navigation refused, not a web address: " + addressSummary(target));
      return false;
    }
    progress("redirect matched: " + addressSummary(target));
    *completed = true;
    app.emitAll("oauth-callback-result", {{"url", address.toStdString()}});
    // The window may already be gone, so both the slot and its pointer are checked. The close is
    // queued because this code runs inside the page's own navigation callback.
    if (auto held = slot.lock(); held && held->window()) oauth::closeSoon(held->window());
    return false;
  };
}

Answer open(CommandContext& context, const std::string& authUrl, const std::string& redirectPrefix,
            const std::shared_ptr<oauth::PopupSlot>& slot) {
  const QUrl target(QString::fromStdString(authUrl), QUrl::StrictMode);
  if (!target.isValid())
    return Answer::failure("invalid auth_url: " + target.errorString().toStdString());
  if (target.isRelative()) return Answer::failure("invalid auth_url: relative URL without a base");
  progress("opening: auth_url=" + addressSummary(target) + " redirect_prefix=" + redirectPrefix);
  shell::AppHandle& app = context.app;
  // Capturing by reference is fine here because the call waits until the window has been set up.
  // The lambdas given to the window outlive this call, so they hold their own copies of the flag
  // and the slot reference.
  return oauth::onEventLoop([&]() -> Answer {
    if (oauth::SignInPopup* leftover = slot->window()) {
      progress("closing leftover popup before reopening");
      // An unfinished earlier sign-in reports its cancellation during this call, before the new
      // window is created.
      leftover->close();
    }
    // A fresh flag for each window, so the outcome of an earlier sign-in cannot silence this one's
    // cancellation.
    auto completed = std::make_shared<bool>(false);
    auto* window = new oauth::SignInPopup(
        kSpec, redirectFilter(app, QString::fromStdString(redirectPrefix), completed, slot),
        [&app, completed] {
          if (*completed) return;
          progress("user close detected");
          app.emitAll("oauth-popup-cancelled", nullptr);
        });
    // Must precede navigation: the filter closes the window through the slot, and a redirect may
    // come quickly.
    slot->hold(window);
    window->setUrl(QUrl(QStringLiteral("about:blank")));
    window->show();
    progress("popup window opened");
    progress("navigating popup: " + addressSummary(target));
    window->setUrl(target);
    progress("initial navigation requested");
    return Answer::success();
  });
}

Answer close(const std::shared_ptr<oauth::PopupSlot>& slot) {
  progress("close requested");
  // Reads the slot without onEventLoop, so this must itself run on the event-loop thread.
  oauth::SignInPopup* window = slot->window();
  if (!window) {
    progress("close requested but no popup is open");
    return Answer::success();
  }
  // The close handler runs here too, so closing before a redirect was matched also sends the
  // cancellation event.
  window->close();  // a sign-in window never refuses to close
  progress("close requested succeeded");
  return Answer::success();
}

}  // namespace

void addOAuthPopupCommands(shell::CommandTable& table) {
  auto slot = std::make_shared<oauth::PopupSlot>();
  table.add("oauth_open_in_webview", Mode::Async,
            params<std::string, std::string>("authUrl", "redirectPrefix"),
            [slot](CommandContext& context, const std::string& authUrl,
                   const std::string& redirectPrefix) {
              return open(context, authUrl, redirectPrefix, slot);
            });
  table.add("oauth_close_popup", Mode::Sync, params<>(),
            [slot](CommandContext&) { return close(slot); });
}

}  // namespace corvanta
