import { type NotabilityContext, notabilityScorer } from "../mail/notability";
import type { Address } from "../models/address";
import { attachmentCountOf, type Email, type EmailStub } from "../models/email";
import type { AddressRow, EmailRow } from "../models/emailRow";
import { createLogger } from "../observability/logger";
import { cutAtWord, whittleBody } from "./whittleBody";

const log = createLogger("corvanta.sync");
const PREVIEW_LENGTH = 200;

const addressRow = (address: Address): AddressRow => ({
  address: address.email,
  displayName: address.name ?? null,
});

const finiteMs = (date: Date | null | undefined): number | null => {
  const ms = date?.getTime();
  return ms !== undefined && Number.isFinite(ms) ? ms : null;
};

function bodyTextOf(email: EmailStub | Email): string {
  return "bodyText" in email && typeof email.bodyText === "string" ? email.bodyText : "";
}

type Scorer = ReturnType<typeof notabilityScorer>;

/** The store row of a delivered envelope or message; never carries a local change marker. */
export function emailToRow(
  email: EmailStub | Email,
  ctx?: NotabilityContext,
  now: number = Date.now(),
): EmailRow {
  return toRow(email, ctx ? notabilityScorer(ctx) : null, now);
}

/** The rows of one account's batch, its notability context prepared once. */
export function emailsToRows(
  emails: readonly (EmailStub | Email)[],
  ctx: NotabilityContext | undefined,
  now: number,
): EmailRow[] {
  const score = ctx ? notabilityScorer(ctx) : null;
  return emails.map((email) => toRow(email, score, now));
}

function toRow(email: EmailStub | Email, score: Scorer | null, now: number): EmailRow {
  const received = finiteMs(email.receivedAt);
  const sent = finiteMs(email.sentAt);
  if (received === null) {
    // One bad Date header must not fail the whole batch.
    log.warn(
      `[emailToRow] non-finite receivedAt for ${email.accountId}/${email.id} — coerced (missing/garbled Date header)`,
    );
  }
  const receivedAt = received ?? sent ?? now;

  const bodyText = bodyTextOf(email);
  let bodyTextStripped: string | null = null;
  let preview = email.preview;
  if (bodyText !== "") {
    // One pass over the body: the preview is the stripped text cut short.
    const stripped = whittleBody(bodyText).stripped;
    bodyTextStripped = stripped || null;
    preview = cutAtWord(stripped, PREVIEW_LENGTH) || email.preview;
  }

  return {
    accountId: email.accountId,
    id: email.id,
    threadId: email.threadId,
    messageId: email.messageId || null,
    inReplyTo: email.inReplyTo,
    references: email.references,
    from: addressRow(email.from),
    to: email.to.map(addressRow),
    cc: email.cc.map(addressRow),
    bcc: email.bcc.map(addressRow),
    replyTo: email.replyTo.map(addressRow),
    subject: email.subject,
    preview,
    receivedAt,
    sentAt: sent ?? receivedAt,
    size: email.size,
    isRead: email.isRead,
    isStarred: email.isStarred,
    isDraft: email.isDraft,
    snoozedUntil: finiteMs(email.snoozedUntil),
    scheduledSendAt: finiteMs(email.scheduledSendAt),
    headers: email.headers,
    bodyHydrated: false,
    lastSyncedAt: now,
    attachmentCount: attachmentCountOf(email),
    notability: score ? score(email) : null,
    bodyTextStripped,
    categories: email.categories ?? null,
    replyLater: email.replyLater,
    pinned: email.pinned,
    localIntentId: null,
    providerDraftRef: email.providerDraftRef ?? null,
  };
}
