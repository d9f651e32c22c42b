import { executeOneClickUnsubscribe, type UnsubscribeIntent } from "@corvanta/core/mail/unsubscribe";

import { useInboxStore } from "../../../stores/inboxStore";

// The window opening is the page's external-link path: the platform sends
// http(s) to the default browser and hands mailto to the mail handler.
const openExternal = (url: string) => window.open(url, "_blank", "noopener,noreferrer");

/**
 * One-click lists get the RFC 8058 POST and a toast; when it fails, or for a
 * web page or mailto link, the link opens outside the app.
 */
export async function unsubscribe(intent: UnsubscribeIntent): Promise<void> {
  if (intent.kind !== "one-click") {
    openExternal(intent.url);
    return;
  }
  const { pushToast } = useInboxStore.getState();
  if (await executeOneClickUnsubscribe(intent.url)) {
    pushToast({ message: "Unsubscribe request sent.", kind: "info" });
    return;
  }
  pushToast({ message: "Couldn’t auto-unsubscribe; opening the sender’s page.", kind: "error" });
  openExternal(intent.url);
}
