export type GlobalRemoteContentMode = "block" | "allow-contacts" | "allow-all";

export type RemoteContentReason =
  | "per-message-override"
  | "per-sender-allow"
  | "per-sender-block"
  | "global-allow-all"
  | "contact-match"
  | "default-block";

export interface RemoteContentDecision {
  allow: boolean;
  reason: RemoteContentReason;
}

/** The one per-sender feature stored today. */
export const REMOTE_CONTENT_FEATURE = "remote_content";

export interface SenderPermissionLookup {
  get(accountId: string, email: string, feature: string): Promise<string | null>;
}

export interface ContactLookup {
  findByEmail(accountId: string, email: string): Promise<unknown>;
}

export interface RemoteContentQuery {
  globalMode: GlobalRemoteContentMode;
  senderEmail: string;
  accountId: string;
  perMessageOverride?: boolean;
  senderPermissions: SenderPermissionLookup;
  contactsRepo?: ContactLookup;
  /**
   * The message's DMARC result. A sender is who the headers say, so the
   * user's trust in a sender (a stored "allow", a contact) does not carry
   * over to a message whose sender failed DMARC.
   */
  dmarc?: string;
}

/** Addresses are compared as stored: trimmed and lower-cased. */
export function normalizeSenderAddress(email: string): string {
  return email.trim().toLowerCase();
}

/** Whether this message may load remote content; the first rule that applies decides. */
export async function decideRemoteContent(query: RemoteContentQuery): Promise<RemoteContentDecision> {
  if (query.perMessageOverride) return { allow: true, reason: "per-message-override" };
  const sender = normalizeSenderAddress(query.senderEmail);
  const stored = await query.senderPermissions.get(query.accountId, sender, REMOTE_CONTENT_FEATURE);
  const senderVerified = query.dmarc !== "fail";
  if (stored === "allow" && senderVerified) return { allow: true, reason: "per-sender-allow" };
  if (stored === "block") return { allow: false, reason: "per-sender-block" };
  if (query.globalMode === "allow-all") return { allow: true, reason: "global-allow-all" };
  if (query.globalMode === "allow-contacts" && query.contactsRepo && senderVerified && sender !== "") {
    const contact = await query.contactsRepo.findByEmail(query.accountId, sender);
    if (contact) return { allow: true, reason: "contact-match" };
  }
  return { allow: false, reason: "default-block" };
}

const REMOTE_TARGET = String.raw`(?:https?:)?\/\/`;
const REMOTE_MARKERS = [
  new RegExp(String.raw`data-original-src\s*=\s*["']?\s*${REMOTE_TARGET}`, "i"),
  new RegExp(String.raw`<img\b[^>]*?\ssrc\s*=\s*["']?\s*${REMOTE_TARGET}`, "i"),
  new RegExp(String.raw`background(?:-image)?\s*:[^;"'>]*?url\(\s*["']?\s*${REMOTE_TARGET}`, "i"),
];

/** Whether the resolved HTML refers to anything remote the banner should offer to load. */
export function hasRemoteContent(rawHtml: string): boolean {
  return REMOTE_MARKERS.some((marker) => marker.test(rawHtml));
}

export type RemoteContentBannerState = { kind: "hidden" } | { kind: "blocked"; senderDisplay: string | null };

export interface BannerInputs {
  decisionAllowed: boolean;
  rawHasRemote: boolean;
  perMessageOverride: boolean;
  senderEmail: string;
  senderName?: string | null;
}

export function computeBannerState(inputs: BannerInputs): RemoteContentBannerState {
  if (inputs.perMessageOverride || inputs.decisionAllowed || !inputs.rawHasRemote) return { kind: "hidden" };
  const name = inputs.senderName?.trim() ?? "";
  const address = inputs.senderEmail.trim();
  return { kind: "blocked", senderDisplay: address === "" ? null : name || address };
}
