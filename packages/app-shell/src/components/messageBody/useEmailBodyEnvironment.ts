import { useMemo } from "react";

import { createLogger } from "@corvanta/core/observability/logger";
import type { ContactLookup } from "@corvanta/core/rendering/remoteContentPolicy";
import type { BodyResolutionDeps } from "@corvanta/core/rendering/resolveEmailHtml";
import { type EmailBodyEnvironment, openInNewWindow } from "@corvanta/ui/html";

import { emitMouseNavGesture } from "../../services/nativeInput/nativeInput";
import { useInboxStore } from "../../stores/inboxStore";

const bodyLog = createLogger("reading-pane:body");

/** What the shell hands the message body from the opened store and the account's adapter. */
export interface EmailBodySources {
  senderPermissions: EmailBodyEnvironment["senderPermissions"];
  contacts?: ContactLookup;
  /** The fetchers of one account's body; without an adapter, nothing is fetched. */
  resolutionDeps(accountId: string): BodyResolutionDeps;
}

/**
 * The message body's environment over the inbox store: its settings, the
 * link confirmation and the mouse navigation; links leave through the
 * window opening, which sends http(s) to the default browser.
 */
export function useEmailBodyEnvironment(sources: EmailBodySources): EmailBodyEnvironment {
  const remoteContentMode = useInboxStore((state) => state.remoteContentMode);
  const confirmExternalLinks = useInboxStore((state) => state.confirmExternalLinks);
  const messageFont = useInboxStore((state) => state.messageFont);
  const darkEmailBackgrounds = useInboxStore((state) => state.darkEmailBackgrounds);
  const openLinkConfirm = useInboxStore((state) => state.openLinkConfirm);
  return useMemo(
    () => ({
      settings: { remoteContentMode, confirmExternalLinks, messageFont, darkEmailBackgrounds },
      senderPermissions: sources.senderPermissions,
      ...(sources.contacts ? { contacts: sources.contacts } : {}),
      resolutionDeps: sources.resolutionDeps,
      openLinkConfirm,
      openExternal: openInNewWindow,
      onMouseGesture: emitMouseNavGesture,
      windowsFrame: true,
      debug: (message, fields) => bodyLog.debug(message, fields),
    }),
    [remoteContentMode, confirmExternalLinks, messageFont, darkEmailBackgrounds, openLinkConfirm, sources],
  );
}
