import { useCallback, useMemo } from "react";

import { isForwardSubject } from "@corvanta/core/rendering/forwardSubject";
import { interceptLinkClick } from "@corvanta/core/rendering/linkClick";
import { type MessageFontChoice, messageFontCssStack } from "@corvanta/core/rendering/messageFonts";
import { wrapInPaperCard } from "@corvanta/core/rendering/paperCard";

import type { EmailBodyEnvironment } from "./emailBodyEnvironment";
import type { FrameLinkClick } from "./frameLinks";
import { createSanitizedBodyCache } from "./boundedTextCache";
import { sanitizeHtml } from "./sanitizeHtml";

/**
 * The bodies shown last, sanitised: every open card of a long thread, two dozen
 * newsletters, or two or three of several megabytes.
 */
const sanitizedBodies = createSanitizedBodyCache({
  sanitize: (html, remoteAllowed) =>
    sanitizeHtml(html, { blockRemoteContent: true, allowRemoteOverride: remoteAllowed }).html,
  maxEntries: 24,
  maxChars: 12_000_000,
});

export interface FrameDocumentInputs {
  resolvedHtml: string | null;
  decisionKnown: boolean;
  remoteAllowed: boolean;
  /** Null until the card is measured: a document wrapped for a guessed width would be loaded twice. */
  cardWidth: number | null;
  darkMode: boolean;
  subject: string;
  messageFont: MessageFontChoice;
}

/** The frame's document, built only once the body is resolved and the remote-content decision is known. */
export function useBodyFrameDocument(inputs: FrameDocumentInputs): string | null {
  const { resolvedHtml, decisionKnown, remoteAllowed, cardWidth, darkMode, subject, messageFont } = inputs;
  // Sanitised once per body and decision: a new width, theme or font only wraps it again, and a
  // body shown again lately is not sanitised again.
  const safe = useMemo(() => {
    if (resolvedHtml === null || resolvedHtml === "" || !decisionKnown) return null;
    return sanitizedBodies(resolvedHtml, remoteAllowed);
  }, [resolvedHtml, decisionKnown, remoteAllowed]);
  return useMemo(
    () =>
      safe === null || cardWidth === null
        ? null
        : wrapInPaperCard(safe, cardWidth, {
            blockRemoteImages: !remoteAllowed,
            darkMode,
            webMode: true,
            isForward: isForwardSubject(subject),
            bodyFont: messageFontCssStack(messageFont),
          }),
    [safe, remoteAllowed, cardWidth, darkMode, subject, messageFont],
  );
}

/** What a click on a link in the body does: open it, confirm it first, or refuse it. */
export function useBodyLinkHandler(
  environment: EmailBodyEnvironment,
  confirmExternalLinks: boolean,
): (click: FrameLinkClick) => void {
  return useCallback(
    ({ href, visibleText }: FrameLinkClick) => {
      const outcome = interceptLinkClick(visibleText, href);
      if (outcome.kind === "blocked") {
        console.warn(`[EmailHtmlBody] refusing to open link with unsupported scheme: ${href}`);
        return;
      }
      if (href.startsWith("mailto:") || !confirmExternalLinks) {
        environment.openExternal(href);
        return;
      }
      environment.openLinkConfirm({
        href,
        visibleText,
        warning: outcome.kind === "confirm" ? outcome.warning : null,
      });
    },
    [environment, confirmExternalLinks],
  );
}
