import type { Address } from "../models/address";
import type { DraftEmail } from "../models/draft";
import { quietSlot } from "./serviceRegistry";

/** The open-tracking service's client (its backend URL and session); opaque to senders. */
export type TrackingClient = object;

export interface PerRecipientBodies {
  /** Keyed by the lower-cased, trimmed address. */
  bodyByRecipient: Map<string, { bodyHtml: string; bodyText: string }>;
  parentPixelId: string | null;
}

/** What sending needs of open tracking; each call swallows its own failures. */
export interface OpenTracking {
  getTrackingClient(): TrackingClient | null;
  maybeInjectTrackingPixel(args: {
    draft: DraftEmail;
    accountId: string;
    trackingEnabled: boolean;
    client: TrackingClient;
    subjectPreview?: string;
  }): Promise<{ draft: DraftEmail; pixelId: string | null }>;
  /** Null: send one message to everyone (the single-pixel path). */
  maybeInjectPerRecipientArtifacts(args: {
    bodyHtml: string;
    bodyText: string;
    recipients: Address[];
    accountId: string;
    trackingEnabled: boolean;
    client: TrackingClient;
    subjectPreview?: string;
  }): Promise<PerRecipientBodies | null>;
}

const slot = quietSlot<OpenTracking | null>("registerOpenTracking", null);

/** Installs open tracking; until then every message goes out untracked. */
export function registerOpenTracking(tracking: OpenTracking): void {
  slot.register(tracking);
}

export function getOpenTracking(): OpenTracking | null {
  return slot.get();
}
