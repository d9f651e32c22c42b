import type { Email } from "../../models/email";
import type { Mailbox } from "../../models/mailbox";
import type { ImapClient } from "./client";
import { headerToEmail } from "./headerToEmail";
import { newestUids } from "./listing";

const SKIPPED_ROLES = new Set(["trash", "spam", "drafts"]);

/** Flagged messages across folders, newest first; a folder that fails is left out. */
export async function findStarredEmails(
  client: ImapClient,
  mailboxes: readonly Mailbox[],
  limit: number,
  accountId: string,
): Promise<Email[]> {
  const found: Email[] = [];
  for (const mailbox of mailboxes) {
    if (mailbox.role !== null && SKIPPED_ROLES.has(mailbox.role)) continue;
    if (found.length >= 3 * limit) break;
    try {
      const rows = await client.withMailbox(mailbox.id, async (session) =>
        session.fetchHeaders(newestUids(await session.search("FLAGGED"), limit)),
      );
      found.push(...rows.map((row) => headerToEmail(row, mailbox.id, accountId)));
    } catch {
      // A folder that cannot be selected holds no starred messages we could show.
    }
  }
  const unique = new Map<string, Email>();
  for (const email of found.sort((a, b) => b.receivedAt.getTime() - a.receivedAt.getTime())) {
    if (!unique.has(email.id)) unique.set(email.id, email);
  }
  return [...unique.values()].slice(0, limit);
}
