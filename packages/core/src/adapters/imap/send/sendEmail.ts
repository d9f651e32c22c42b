import { syntheticSentEmail } from "../../../mail/sentEmail";
import type { DraftEmail } from "../../../models/draft";
import type { SentEmail } from "../../../models/email";
import type { Identity } from "../../../models/identity";
import { buildRfc2822, type Rfc2822Input } from "./buildRfc2822";
import { chooseIdentity, distinctRecipients, identityAddress, identityReplyTo } from "./identityChoice";
import type { SendContext } from "./sendContext";
import { submitOverSmtp } from "./submission";

const NO_SMTP =
  "IMAPAdapter.sendEmail: account has no SMTP configuration. Add SMTP server details to enable sending.";
const SUBJECT_PREVIEW_LENGTH = 120;

function messageInput(draft: DraftEmail, identity: Identity): Rfc2822Input {
  return {
    from: identityAddress(identity),
    replyTo: identityReplyTo(identity),
    to: draft.to,
    cc: draft.cc,
    bcc: draft.bcc,
    subject: draft.subject,
    bodyText: draft.bodyText,
    bodyHtml: draft.bodyHtml,
    attachments: draft.attachments,
    ...(draft.inReplyTo !== undefined && { inReplyTo: draft.inReplyTo }),
    ...(draft.references !== undefined && { references: draft.references }),
    ...(draft.messageId !== undefined && { messageId: draft.messageId }),
  };
}

/** The message text filed in Sent: the one (first) message that went out. */
type Canonical = { raw: string; draft: DraftEmail };

/**
 * One message per recipient with that recipient's own tracked bodies, all with
 * the draft's Message-ID so a later check finds them; null when tracking gave none.
 */
async function sendPerRecipient(
  context: SendContext,
  draft: DraftEmail,
  identity: Identity,
  now: Date,
): Promise<Canonical | null> {
  const tracking = context.openTracking;
  const client = tracking?.getTrackingClient() ?? null;
  if (!tracking || !client) return null;
  const recipients = distinctRecipients(draft.to, draft.cc, draft.bcc);
  if (recipients.length < 2) return null;
  const artifacts = await tracking.maybeInjectPerRecipientArtifacts({
    bodyHtml: draft.bodyHtml,
    bodyText: draft.bodyText,
    recipients,
    accountId: context.accountId,
    trackingEnabled: true,
    client,
    subjectPreview: draft.subject.slice(0, SUBJECT_PREVIEW_LENGTH),
  });
  if (!artifacts) return null;
  let canonical: Canonical | null = null;
  let firstError: unknown = undefined;
  for (const [address, bodies] of artifacts.bodyByRecipient) {
    const personal = { ...draft, bodyHtml: bodies.bodyHtml, bodyText: bodies.bodyText };
    const raw = buildRfc2822(messageInput(personal, identity), { now });
    try {
      await submitOverSmtp(context.smtp, context.imapTransport, {
        envelopeFrom: identity.email,
        envelopeTo: [address],
        raw,
      });
      canonical ??= { raw, draft: personal };
    } catch (error) {
      console.warn(`[imap] per-recipient SMTP submission to ${address} failed:`, error);
      if (firstError === undefined) firstError = error;
    }
  }
  if (canonical) return canonical;
  throw firstError instanceof Error
    ? firstError
    : new Error("IMAPAdapter.sendEmail: all SMTP submissions failed");
}

async function sendToAll(
  context: SendContext,
  draft: DraftEmail,
  identity: Identity,
  now: Date,
): Promise<Canonical> {
  const tracking = context.openTracking;
  const client = tracking?.getTrackingClient() ?? null;
  let sent = draft;
  if (tracking && client) {
    sent = (
      await tracking.maybeInjectTrackingPixel({
        draft,
        accountId: context.accountId,
        trackingEnabled: trackingOn(context, draft),
        client,
        subjectPreview: draft.subject.slice(0, SUBJECT_PREVIEW_LENGTH),
      })
    ).draft;
  }
  const raw = buildRfc2822(messageInput(sent, identity), { now });
  // Every address as the draft lists it: the server is told of each To, Cc and Bcc.
  const envelopeTo = [...sent.to, ...sent.cc, ...sent.bcc].map((address) => address.email);
  await submitOverSmtp(context.smtp, context.imapTransport, {
    envelopeFrom: identity.email,
    envelopeTo,
    raw,
  });
  return { raw, draft: sent };
}

function trackingOn(context: SendContext, draft: DraftEmail): boolean {
  return draft.trackingOverride ?? context.openTrackingEnabled;
}

/** Files the copy that went out in Sent; SMTP took the message, so a failure here is only logged. */
async function fileInSent(context: SendContext, raw: string): Promise<void> {
  try {
    const sent = await context.mailboxWithRole("sent");
    if (sent !== null) await context.onConnection((session) => session.append(sent, raw, ["\\Seen"]));
  } catch (error) {
    console.warn("[imap] SMTP send succeeded but APPEND to Sent failed:", error);
  }
}

/** Submits the draft over SMTP and files the message in Sent. */
export async function sendImapEmail(context: SendContext, draft: DraftEmail): Promise<SentEmail> {
  if (!context.smtp) throw new Error(NO_SMTP);
  const identity = chooseIdentity(await context.identities(), draft.fromIdentityId);
  if (!identity) throw new Error("IMAPAdapter.sendEmail: no identity available");
  const now = new Date();
  const canonical =
    (trackingOn(context, draft) ? await sendPerRecipient(context, draft, identity, now) : null) ??
    (await sendToAll(context, draft, identity, now));
  await fileInSent(context, canonical.raw);
  return {
    ...syntheticSentEmail(canonical.draft, identityAddress(identity), now, `imap-sent-${now.getTime()}`),
    size: canonical.raw.length,
  };
}
