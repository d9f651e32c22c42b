import type { ThreadFlag } from "../../models/email";
import type { ImapClient } from "./client";
import type { ImapLocalEmails } from "./localEmails";
import { parseEmailId } from "./messageIds";
import { UnsupportedFlagsError } from "./unsupportedFlagsError";

/** The keywords the thread flags are kept under (the same as over JMAP). */
export const IMAP_THREAD_FLAG_KEYWORDS: Readonly<Record<ThreadFlag, string>> = {
  replyLater: "$ReplyLater",
  pinned: "$Pinned",
};

/**
 * Sets or clears the flag's keyword on the newest local message of the
 * thread. Only a mailbox whose PERMANENTFLAGS hold "\*" keeps new keywords:
 * others accept them and drop them later.
 */
export async function setThreadFlagOnServer(
  client: ImapClient,
  emails: ImapLocalEmails,
  accountId: string,
  threadId: string,
  flag: ThreadFlag,
  value: boolean,
): Promise<void> {
  const rows = await emails.listByThread(accountId, threadId);
  const newest = rows[rows.length - 1];
  if (!newest) return;
  const ref = parseEmailId(newest.id);
  if (!ref) {
    throw new UnsupportedFlagsError(
      `setThreadFlagImap: emailId "${newest.id}" is not a valid IMAP id (expected "mailbox\\0uid")`,
    );
  }
  const keyword = IMAP_THREAD_FLAG_KEYWORDS[flag];
  await client.exclusive(async (session) => {
    const selected = await session.selectMailbox(ref.mailbox);
    if (!selected.permanentFlags.includes("\\*")) {
      throw new UnsupportedFlagsError(
        `setThreadFlagImap: mailbox "${ref.mailbox}" does not advertise \\* in PERMANENTFLAGS; custom keyword ` +
          `"${keyword}" cannot be persisted reliably on this server.`,
      );
    }
    await session.store([ref.uid], value ? "+FLAGS" : "-FLAGS", [keyword]);
  });
}
