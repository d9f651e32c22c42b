/*
 * Opens a verification page in its own window and reports how that ended as an event. The command
 * checks the address against the allowed origin, then builds the window on the event-loop thread
 * with a navigation filter and a close handler. These two share one flag: the filter sets it when
 * it accepts a token, and the close handler reports a cancellation if it is still unset. The slot
 * keeps track of the window between calls, so a new request replaces the old window.
 */
#include "captcha_commands.h"

#include "address_summary.h"
#include "captcha_relay.h"
#include "captcha_sentinel.h"
#include "lib/runtime_log.h"
#include "popup_slot.h"

#include <memory>

namespace corvanta {

using oauth::addressSummary;
using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

const oauth::PopupSpec kSpec{"proton-captcha-popup", "Proton verification", 420, 600, 360, 520};

void progress(const std::string& text) { append_runtime_log("native:oauth-popup", text); }
void failure(const std::string& text) { append_runtime_log("native:oauth-popup:error", text); }

std::optional<std::string> refusal(const QUrl& target, const QString& origin) {
  if (!target.isValid()) return target.errorString().toStdString();
  if (target.isRelative()) return std::string("relative URL without a base");
  // Default ports are dropped on both sides, so an https address that spells out port 443 equals
  // the same host without a port, while port 8443 is refused.
  if (target.scheme() != QLatin1String("https") || oauth::originOf(target) != origin)
    return "only https addresses of " + origin.toStdString() + " are opened";
  return std::nullopt;
}

// Passes the verification page's own navigations; the sentinel address is
// read for its token and never loaded, and only counts when the window is on
// the verification origin.
oauth::NavigationFilter sentinelFilter(shell::AppHandle& app, QString origin,
                                       std::shared_ptr<bool> captured,
                                       std::weak_ptr<oauth::PopupSlot> slot) {
  // The slot is captured weakly because the window owns this filter and the slot's destructor
  // deletes the window; a strong reference would keep the slot alive for as long as the window is
  // open.
  return [&app, origin = std::move(origin), captured, slot](const QUrl& target) {
    std::optional<std::string> token = oauth::captchaTokenFrom(target.toString(QUrl::FullyEncoded));
    if (!token) return oauth::isLoadableInPopup(target);
    auto held = slot.lock();
    oauth::SignInPopup* window = held ? held->window() : nullptr;
    // The target is already the sentinel here, so the sender is judged by the address the page
    // still shows.
    if (!window || oauth::originOf(window->page()->url()) != origin) {
      failure("captcha: token address from outside " + origin.toStdString() + " ignored");
      return false;
    }
    progress("captcha: token captured (len=" + std::to_string(token->size()) + ")");
    *captured = true;
    app.emitAll("proton-captcha-result", {{"token", *token}});
    oauth::closeSoon(window);
    return false;
  };
}

Answer open(CommandContext& context, const std::string& verifyUrl, const QString& origin,
            const std::shared_ptr<oauth::PopupSlot>& slot) {
  const QUrl target(QString::fromStdString(verifyUrl), QUrl::StrictMode);
  if (auto why = refusal(target, origin)) return Answer::failure("invalid verify_url: " + *why);
  progress("captcha: opening " + addressSummary(target));
  shell::AppHandle& app = context.app;
  return oauth::onEventLoop([&]() -> Answer {
    // Closing runs the old window's close handler at once, so its cancellation, if due, is sent
    // before the new window exists.
    if (oauth::SignInPopup* leftover = slot->window()) leftover->close();
    auto captured = std::make_shared<bool>(false);
    auto* window = new oauth::SignInPopup(kSpec, sentinelFilter(app, origin, captured, slot),
                                          [&app, captured] {
                                            if (!*captured)
                                              app.emitAll("proton-captcha-cancelled", nullptr);
                                          });
    window->addInitScript(QStringLiteral("captcha-relay"), oauth::captchaRelayScript(origin));
    // The filter looks the window up through the slot; without this step a token would be ignored.
    slot->hold(window);
    window->setUrl(QUrl(QStringLiteral("about:blank")));
    window->show();
    window->setUrl(target);
    return Answer::success();
  });
}

}  // namespace

void addCaptchaCommands(shell::CommandTable& table, const QUrl& verifyOrigin) {
  auto slot = std::make_shared<oauth::PopupSlot>();
  const QString origin = oauth::originOf(verifyOrigin);
  table.add("proton_open_captcha", Mode::Async, params<std::string>("verifyUrl"),
            [slot, origin](CommandContext& context, const std::string& verifyUrl) {
              return open(context, verifyUrl, origin, slot);
            });
}

}  // namespace corvanta
