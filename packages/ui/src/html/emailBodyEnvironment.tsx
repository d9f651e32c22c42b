import { createContext, type ReactNode, useContext } from "react";

import type { MessageFontChoice } from "@corvanta/core/rendering/messageFonts";
import type { PhishingWarningKind } from "@corvanta/core/rendering/linkMismatch";
import type {
  ContactLookup,
  GlobalRemoteContentMode,
  SenderPermissionLookup,
} from "@corvanta/core/rendering/remoteContentPolicy";
import type { BodyResolutionDeps } from "@corvanta/core/rendering/resolveEmailHtml";

import type { MouseGesture } from "./driveEmailIframe";

export interface BodySettings {
  remoteContentMode: GlobalRemoteContentMode;
  confirmExternalLinks: boolean;
  messageFont: MessageFontChoice;
  darkEmailBackgrounds: boolean;
}

export interface PendingLinkConfirm {
  href: string;
  visibleText: string;
  warning: PhishingWarningKind | null;
}

/**
 * What the message body needs from the application, given by the shell
 * (this layer sees neither the stores nor the database): settings, the
 * sender permissions and contacts, the body's fetchers, and where links go.
 */
export interface EmailBodyEnvironment {
  settings: BodySettings;
  senderPermissions: SenderPermissionLookup & {
    set(accountId: string, email: string, feature: string, value: string): Promise<void>;
  };
  contacts?: ContactLookup;
  /** The fetchers of one account's body (its adapter, the blob store, the image caches). */
  resolutionDeps(accountId: string): BodyResolutionDeps;
  /** Shows the confirmation dialog (the store's `openLinkConfirm`). */
  openLinkConfirm(pending: PendingLinkConfirm): void;
  /** Opens a URL outside the application. */
  openExternal(url: string): void;
  onMouseGesture?(gesture: MouseGesture): void;
  /** Whether this is the Windows build (card-coloured frame, light frame scheme). */
  windowsFrame?: boolean;
  debug?(message: string, fields: Record<string, unknown>): void;
}

/** Opens a URL in a new top-level window; the shell's window-opening override sends it to the browser. */
export function openInNewWindow(url: string): void {
  window.open(url, "_blank", "noopener,noreferrer");
}

const EmailBodyContext = createContext<EmailBodyEnvironment | null>(null);

export function EmailBodyEnvironmentProvider(props: { value: EmailBodyEnvironment; children: ReactNode }) {
  return <EmailBodyContext.Provider value={props.value}>{props.children}</EmailBodyContext.Provider>;
}

export function useEmailBodyEnvironment(): EmailBodyEnvironment {
  const environment = useContext(EmailBodyContext);
  if (!environment) throw new Error("[EmailHtmlBody] no EmailBodyEnvironmentProvider above the message body");
  return environment;
}
