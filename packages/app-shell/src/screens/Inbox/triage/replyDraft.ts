import type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";
import type { StoredIdentity } from "@corvanta/core/models/storedAccount";

import type { ComposeDraft } from "../Compose/draft/composeDraft";

export type ReplyKind = "reply" | "replyAll" | "forward";

type ReplySource = Pick<
  EmailRow,
  "id" | "accountId" | "from" | "to" | "cc" | "replyTo" | "subject" | "messageId" | "references" | "sentAt"
>;

const formatAddress = (a: AddressRow) =>
  a.displayName?.trim() ? `${a.displayName.trim()} <${a.address}>` : a.address;
const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

function prefixed(subject: string, prefix: "Re:" | "Fwd:"): string {
  const pattern = prefix === "Re:" ? /^\s*re:/i : /^\s*(fwd?|fw):/i;
  return pattern.test(subject) ? subject : `${prefix} ${subject}`.trim();
}

function uniqueAddresses(list: readonly AddressRow[], leaveOut: readonly string[]): AddressRow[] {
  const seen = new Set(leaveOut.map((a) => a.toLowerCase()));
  return list.filter((a) => {
    const key = a.address.toLowerCase();
    if (!a.address || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** The identity of the account the message was addressed to, else none (the account's primary). */
export function receivingIdentityId(
  source: Pick<EmailRow, "to" | "cc">,
  identities: readonly StoredIdentity[],
): string | null {
  const recipients = [...source.to, ...source.cc];
  return identities.find((identity) => recipients.some((r) => same(r.address, identity.email)))?.id ?? null;
}

function quoted(source: ReplySource, bodyText: string, kind: ReplyKind): string {
  const sender = formatAddress(source.from);
  const when = new Date(source.sentAt).toUTCString();
  if (kind === "forward") {
    return [
      "",
      "---------- Forwarded message ---------",
      `From: ${sender}`,
      `Date: ${when}`,
      `Subject: ${source.subject}`,
      `To: ${source.to.map(formatAddress).join(", ")}`,
      "",
      bodyText,
    ].join("\n");
  }
  const lines = bodyText.split(/\r?\n/).map((line) => `> ${line}`);
  return ["", `On ${when}, ${sender} wrote:`, ...lines].join("\n");
}

const escapeHtml = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

/**
 * The draft of a reply, reply-all or forward: recipients from the message,
 * the user's own addresses left out, the subject prefixed once, the thread
 * headers carried and the original text quoted.
 */
export function buildReplyDraft(input: {
  source: ReplySource;
  kind: ReplyKind;
  bodyText: string;
  selfEmail: string;
  identities: readonly StoredIdentity[];
}): Partial<ComposeDraft> {
  const { source, kind, selfEmail, identities } = input;
  const own = [selfEmail, ...identities.map((i) => i.email)].filter(Boolean);
  const primary = source.replyTo.length > 0 ? source.replyTo : [source.from];
  const to =
    kind === "forward"
      ? []
      : kind === "reply"
        ? uniqueAddresses(
            primary,
            own.length && primary.every((a) => own.some((o) => same(o, a.address))) ? [] : own,
          )
        : uniqueAddresses([...primary, ...source.to], own);
  const cc = kind === "replyAll" ? uniqueAddresses(source.cc, [...own, ...to.map((a) => a.address)]) : [];
  const text = quoted(source, input.bodyText, kind);
  const threadHeaders = source.messageId
    ? { inReplyTo: source.messageId, references: [...source.references, source.messageId] }
    : {};
  return {
    to: to.map(formatAddress).join(", "),
    cc: cc.map(formatAddress).join(", "),
    subject: prefixed(source.subject, kind === "forward" ? "Fwd:" : "Re:"),
    bodyText: text,
    bodyHtml: `<div><br></div><blockquote>${escapeHtml(text).replace(/\n/g, "<br>")}</blockquote>`,
    ...(kind === "forward" ? {} : threadHeaders),
    replyAction: kind === "forward" ? "forward" : "reply",
    fromAccountId: source.accountId,
    fromIdentityId: receivingIdentityId(source, identities),
    lockedToAccount: true,
  };
}
