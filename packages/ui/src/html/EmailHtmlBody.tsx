import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";

import type { Email } from "@corvanta/core/models/email";
import { analyzeHeaders } from "@corvanta/core/rendering/headerAnalysis";
import { hasRealMarkup, webPlainBodyFallback } from "@corvanta/core/rendering/linkClick";
import { messageFontTextFamily } from "@corvanta/core/rendering/messageFonts";
import { CARD_COLORS } from "@corvanta/core/rendering/paperCard";
import {
  computeBannerState,
  decideRemoteContent,
  hasRemoteContent,
  REMOTE_CONTENT_FEATURE,
} from "@corvanta/core/rendering/remoteContentPolicy";

import { useTheme } from "../theme";
import { driveEmailIframe } from "./driveEmailIframe";
import { BODY_FRAME_SANDBOX } from "./frameSandbox";
import { useEmailBodyEnvironment } from "./emailBodyEnvironment";
import { RemoteContentBanner } from "./RemoteContentBanner";
import { holdRemoteContentShown } from "./shownRemoteContent";
import { useBodyFrameDocument, useBodyLinkHandler } from "./useBodyFrameDocument";
import { useEmailHtmlResolver } from "./useEmailHtmlResolver";

export interface EmailHtmlBodyProps {
  /** The message to show; its `bodyHtml`, `bodyText` and `preview` decide between the frame and plain text. */
  email: Email;
  /** The body is still being fetched: a progress indicator shows until there is something to draw. */
  bodyLoading?: boolean;
}

const DEFAULT_HEIGHT = 400;
const MIN_HEIGHT = 80;
/** The card's width while it has none of its own (hidden, or nothing to measure it with). */
const UNMEASURED_CARD_WIDTH = 800;

type Decision = { state: "pending" } | { state: "known"; allow: boolean };

/**
 * One message body. HTML renders in a sandboxed frame that runs no script;
 * the page measures it, intercepts its links and fixes unreadable colours.
 * Needs an `EmailBodyEnvironmentProvider` above it.
 */
export function EmailHtmlBody({ email, bodyLoading = false }: EmailHtmlBodyProps) {
  const environment = useEmailBodyEnvironment();
  const { remoteContentMode, confirmExternalLinks, messageFont, darkEmailBackgrounds } = environment.settings;
  const theme = useTheme();
  const frameRef = useRef<HTMLIFrameElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);
  // Heights and decisions belong to one message; another message starts from the defaults.
  const [measured, setMeasured] = useState({ id: email.id, px: DEFAULT_HEIGHT });
  const height = measured.id === email.id ? measured.px : DEFAULT_HEIGHT;
  // Unknown until the card is first laid out; without a resize observer (tests), a fixed width.
  const [cardWidth, setCardWidth] = useState<number | null>(
    typeof ResizeObserver === "undefined" ? UNMEASURED_CARD_WIDTH : null,
  );
  const [decided, setDecided] = useState<{ key: string; allow: boolean } | null>(null);
  const [remoteOverrides, setRemoteOverrides] = useState<ReadonlySet<string>>(new Set());
  const [lightOverrides, setLightOverrides] = useState<ReadonlySet<string>>(new Set());
  const shownAt = useRef({ id: "", at: 0, painted: false, ready: false });
  // "Show this message" choices are announced while this component lives, and end with it.
  const shownReleases = useRef<Array<() => void>>([]);
  useEffect(
    () => () => {
      for (const release of shownReleases.current.splice(0)) release();
    },
    [],
  );
  useEffect(() => {
    shownAt.current = { id: email.id, at: performance.now(), painted: false, ready: false };
  }, [email.id]);

  const markup = hasRealMarkup(email.bodyHtml);
  const plainFallback = webPlainBodyFallback(email);
  const overridden = remoteOverrides.has(email.id);
  const dmarc = useMemo(() => analyzeHeaders(email).dmarc, [email]);
  const deps = useMemo(() => environment.resolutionDeps(email.accountId), [environment, email.accountId]);
  // A change of mode, sender, account, message or override makes the decision pending again.
  const decisionKey = [
    remoteContentMode,
    email.from.email,
    email.accountId,
    email.id,
    overridden,
    dmarc,
  ].join("|");
  const decision: Decision =
    decided?.key === decisionKey ? { state: "known", allow: decided.allow } : { state: "pending" };
  const allowed = overridden || (decision.state === "known" && decision.allow);
  const decisionKnown = overridden || decision.state === "known";

  // The decision runs again on every input change, pending first; a late answer for another message is dropped.
  useEffect(() => {
    if (!markup) return;
    let current = true;
    decideRemoteContent({
      globalMode: remoteContentMode,
      senderEmail: email.from.email,
      accountId: email.accountId,
      perMessageOverride: overridden,
      senderPermissions: environment.senderPermissions,
      ...(environment.contacts ? { contactsRepo: environment.contacts } : {}),
      dmarc,
    }).then(
      (next) => current && setDecided({ key: decisionKey, allow: next.allow }),
      // A failing decision counts as blocked.
      () => current && setDecided({ key: decisionKey, allow: false }),
    );
    return () => {
      current = false;
    };
  }, [
    markup,
    decisionKey,
    remoteContentMode,
    email.from.email,
    email.accountId,
    overridden,
    environment,
    dmarc,
  ]);

  const resolved = useEmailHtmlResolver(markup ? email.bodyHtml : "", email.attachments, email.accountId, {
    remoteContentAllowed: allowed,
    deps,
  });

  // The observer's first report comes with the card's first layout: reading the width here
  // instead would lay out the whole pane at once, and re-render, for every card of a thread.
  useLayoutEffect(() => {
    const card = cardRef.current;
    if (!card || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      const width = Math.floor(entry?.contentRect.width ?? 0);
      setCardWidth((previous) =>
        width > 0 ? (previous === width ? previous : width) : (previous ?? UNMEASURED_CARD_WIDTH),
      );
    });
    observer.observe(card);
    return () => observer.disconnect();
  }, [markup]);

  const darkActive = darkEmailBackgrounds && theme.appearance === "dark";
  const lightOverridden = lightOverrides.has(email.id);
  const darkMode = darkActive && !lightOverridden;
  const documentText = useBodyFrameDocument({
    resolvedHtml: resolved.html,
    decisionKnown,
    remoteAllowed: allowed,
    cardWidth,
    darkMode,
    subject: email.subject,
    messageFont,
  });
  const onLinkClick = useBodyLinkHandler(environment, confirmExternalLinks);
  // The frame is loaded again only for a new document: a new environment
  // (another account's adapter, a stored attachment) reaches it through here.
  const latest = useRef({ environment, onLinkClick });
  useLayoutEffect(() => {
    latest.current = { environment, onLinkClick };
  });

  useEffect(() => {
    const frame = frameRef.current;
    if (!frame || documentText === null) return;
    const forId = email.id;
    return driveEmailIframe(
      frame,
      documentText,
      (px) => {
        // Rendered in this animation frame, so its paint shows the height: a render
        // of its own is painted a frame later, which a newsletter's thousands of
        // image events hold back.
        flushSync(() => setMeasured({ id: forId, px: Math.max(MIN_HEIGHT, px) }));
        if (shownAt.current.id !== forId) return;
        if (!shownAt.current.painted) {
          shownAt.current.painted = true;
          latest.current.environment.debug?.("iframe painted", {
            emailId: forId,
            openToPaintMs: performance.now() - shownAt.current.at,
          });
        }
      },
      {
        onLinkClick: (click) => latest.current.onLinkClick(click),
        onMouseGesture: (gesture) => latest.current.environment.onMouseGesture?.(gesture),
      },
    );
  }, [documentText, email.id]);

  useEffect(() => {
    if (bodyLoading || shownAt.current.ready) return;
    shownAt.current.ready = true;
    environment.debug?.("body ready", {
      emailId: email.id,
      openToBodyMs: performance.now() - shownAt.current.at,
    });
  }, [bodyLoading, email.id, environment]);

  const cardPalette = darkMode ? CARD_COLORS.dark : CARD_COLORS.light;

  if (!markup && plainFallback !== null) {
    return (
      <div
        style={{
          padding: 16,
          borderRadius: theme.radius.md,
          background: cardPalette.background,
          color: cardPalette.text,
          fontSize: 14,
          lineHeight: "22px",
          whiteSpace: "pre-wrap",
          overflowWrap: "anywhere",
          userSelect: "text",
          fontFamily: messageFontTextFamily(messageFont),
        }}
      >
        {plainFallback}
      </div>
    );
  }

  const banner =
    resolved.html !== null
      ? computeBannerState({
          decisionAllowed: decision.state === "known" && decision.allow,
          rawHasRemote: hasRemoteContent(resolved.html),
          perMessageOverride: overridden,
          senderEmail: email.from.email,
          senderName: email.from.name ?? null,
        })
      : ({ kind: "hidden" } as const);

  const showOnce = () => {
    if (!overridden) shownReleases.current.push(holdRemoteContentShown(email.accountId, email.id));
    setRemoteOverrides((previous) => new Set(previous).add(email.id));
  };
  const alwaysShow = () => {
    const forId = email.id;
    environment.senderPermissions
      .set(email.accountId, email.from.email, REMOTE_CONTENT_FEATURE, "allow")
      .then(
        () => {
          if (shownAt.current.id === forId) setDecided({ key: decisionKey, allow: true });
        },
        // The message stays blocked; there is nothing to tell the user beyond the banner staying.
        () => undefined,
      );
  };
  const toggleLight = () =>
    setLightOverrides((previous) => {
      const next = new Set(previous);
      if (next.has(email.id)) next.delete(email.id);
      else next.add(email.id);
      return next;
    });

  return (
    <div>
      {banner.kind === "blocked" && (
        <RemoteContentBanner
          senderDisplay={banner.senderDisplay}
          onShowOnce={showOnce}
          onAlwaysShow={alwaysShow}
        />
      )}
      {darkActive && (
        <div style={{ display: "flex", justifyContent: "flex-end", marginBottom: 4 }}>
          <button
            type="button"
            onClick={toggleLight}
            style={{
              background: "none",
              border: "none",
              padding: 0,
              color: theme.colors.accent,
              cursor: "pointer",
              font: "inherit",
              fontSize: 12,
            }}
          >
            {lightOverridden ? "Back to dark" : "Show original"}
          </button>
        </div>
      )}
      <div
        ref={cardRef}
        style={{
          borderRadius: theme.radius.md,
          overflow: "hidden",
          ...(environment.windowsFrame ? { background: cardPalette.background } : {}),
        }}
      >
        {documentText !== null ? (
          <iframe
            ref={frameRef}
            title="email-body"
            src="about:blank"
            sandbox={BODY_FRAME_SANDBOX}
            style={{
              width: "100%",
              height,
              border: "none",
              display: "block",
              ...(environment.windowsFrame
                ? { background: cardPalette.background, colorScheme: "light" }
                : { background: "transparent" }),
            }}
          />
        ) : bodyLoading || (markup && (resolved.loading || !decisionKnown || cardWidth === null)) ? (
          <div
            role="progressbar"
            aria-label="Loading message"
            style={{ padding: 16, color: theme.colors.text3 }}
          >
            …
          </div>
        ) : (
          <div style={{ padding: 16, color: theme.colors.text2, whiteSpace: "pre-wrap" }}>
            {plainFallback ?? "(no body)"}
          </div>
        )}
      </div>
    </div>
  );
}
