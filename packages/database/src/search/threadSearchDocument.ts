import type { EmailRow } from "../repositories/emailRow";
import { addressIndexText } from "./searchIndexDocument";
import type { ThreadSearchRow } from "./threadSearchRows";

/** How many of the latest previews the document carries. */
const SNIPPET_MESSAGES = 5;

export interface ThreadMessage {
  email: EmailRow;
  /** Empty while the body is not stored. */
  bodyText: string;
}

/** One document for the whole conversation, oldest message first (ties by id). */
export function threadSearchRow(
  accountId: string,
  threadId: string,
  messages: readonly ThreadMessage[],
): ThreadSearchRow {
  const ordered = [...messages].sort(
    (a, b) =>
      a.email.receivedAt - b.email.receivedAt ||
      (a.email.id < b.email.id ? -1 : a.email.id > b.email.id ? 1 : 0),
  );
  // The latest received time; the first of equal times wins.
  const newest = ordered.reduce<ThreadMessage | undefined>(
    (best, m) => (!best || m.email.receivedAt > best.email.receivedAt ? m : best),
    undefined,
  );
  const joined = (texts: string[]) => texts.filter((t) => t !== "").join(" ");
  return {
    accountId,
    threadId,
    subject: newest?.email.subject ?? "",
    fromAddrs: addressIndexText(ordered.map((m) => m.email.from)),
    toAddrs: addressIndexText(ordered.flatMap((m) => m.email.to)),
    snippet: joined(ordered.slice(-SNIPPET_MESSAGES).map((m) => m.email.preview)),
    body: joined(ordered.map((m) => m.bodyText)),
  };
}
