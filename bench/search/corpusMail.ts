// The shared benchmark corpus as the mail store holds it: envelopes with
// their thread ids, folders, flags, bodies and attachment names.
import PostalMime, { type Address } from "postal-mime";

import { deriveThreadId } from "../../packages/core/src/mail/threadId";
import type { AddressRow, EmailRow } from "../../packages/database/src/repositories/emailRow";
import { generateCorpus } from "../corpus/corpus";

export const ACCOUNT_ID = "bench";

export interface CorpusMail {
  email: EmailRow;
  /** "INBOX", or "Sent" for one message in eight. */
  folder: string;
  bodyText: string;
  bodyHtml: string;
  attachmentNames: string[];
}

function mailboxes(list: readonly Address[] | undefined): AddressRow[] {
  return (list ?? []).flatMap((entry) =>
    "group" in entry && entry.group
      ? mailboxes(entry.group)
      : [{ address: entry.address ?? "", displayName: entry.name || null }],
  );
}

const messageIds = (text: string | undefined) => text?.match(/<[^>]+>/g) ?? [];

/** `count` messages of the seeded corpus, oldest first; flags follow from the position, so every run is alike. */
export async function corpusMail(count: number): Promise<CorpusMail[]> {
  const raw = generateCorpus({ count, seed: 7 });
  const mails: CorpusMail[] = [];
  for (let index = 0; index < raw.length; index++) {
    const message = raw[index];
    if (!message) continue;
    const parsed = await PostalMime.parse(message.raw, { attachmentEncoding: "arraybuffer" });
    const [from] = mailboxes(parsed.from ? [parsed.from] : []);
    const references = messageIds(parsed.references);
    const inReplyTo = messageIds(parsed.inReplyTo)[0] ?? null;
    const subject = parsed.subject ?? "";
    const text = parsed.text ?? "";
    const receivedAt = message.date.getTime();
    mails.push({
      email: {
        accountId: ACCOUNT_ID,
        id: `m${index}`,
        threadId: deriveThreadId({
          messageId: message.messageId,
          inReplyTo,
          references,
          subject,
          serverThreadId: null,
        }),
        messageId: message.messageId,
        inReplyTo,
        references,
        from: from ?? { address: message.sender, displayName: null },
        to: mailboxes(parsed.to),
        cc: mailboxes(parsed.cc),
        bcc: [],
        replyTo: [],
        subject,
        preview: text.replace(/\s+/g, " ").trim().slice(0, 140),
        receivedAt,
        sentAt: receivedAt,
        size: message.raw.length,
        isRead: index % 5 !== 0,
        isStarred: index % 37 === 0,
        isDraft: false,
        headers: {},
        bodyHydrated: true,
        lastSyncedAt: receivedAt,
        attachmentCount: parsed.attachments.length,
        replyLater: false,
        pinned: false,
      },
      folder: index % 8 === 0 ? "Sent" : "INBOX",
      bodyText: text,
      bodyHtml: parsed.html ?? "",
      attachmentNames: parsed.attachments.map((a) => a.filename ?? ""),
    });
    raw[index] = undefined as never;
  }
  return mails;
}
