import type { SendContext } from "./sendContext";

/** The id as a search string: no brackets, quotes, backslashes or line breaks. */
function searchableMessageId(messageId: string): string {
  return messageId
    .trim()
    .replace(/^<+|>+$/g, "")
    .replace(/[\r\n"\\]/g, "")
    .trim();
}

/**
 * Whether a message with this Message-ID is in Sent. Only Sent is searched,
 * so a draft carrying the same id never counts.
 */
export async function findImapSentByMessageId(context: SendContext, messageId: string): Promise<boolean> {
  const id = searchableMessageId(messageId);
  if (id === "" || !/^[\x20-\x7e]+$/.test(id)) return false;
  const sent = await context.mailboxWithRole("sent");
  if (sent === null) return false;
  const uids = await context.inMailbox(sent, (session) => session.search(`HEADER Message-ID "${id}"`));
  return uids.length > 0;
}
