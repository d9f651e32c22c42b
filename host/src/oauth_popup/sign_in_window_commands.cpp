/*
 * Fills one command table with both sign-in window command sets, handing the captcha commands the
 * verification origin as a QUrl.
 */
#include "sign_in_window_commands.h"

#include "captcha_commands.h"
#include "oauth_popup/verify_origin.h"
#include "oauth_popup_commands.h"

namespace corvanta {

void addSignInWindowCommands(shell::CommandTable& table) {
  addOAuthPopupCommands(table);
  addCaptchaCommands(table, QUrl(QString::fromLatin1(oauth::kProtonVerifyOrigin)));
}

}  // namespace corvanta
