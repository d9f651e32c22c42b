/** A failed provider action as the banner describes it. */
export interface FailedActionLike {
  op: string;
  payload: unknown;
}

/** A failed outgoing message: its draft's recipients. */
export interface FailedOutboxLike {
  draft: unknown;
}

function field(value: unknown, name: string): unknown {
  return typeof value === "object" && value !== null ? (value as Record<string, unknown>)[name] : undefined;
}

function messageCount(payload: unknown): number {
  const ids = field(payload, "emailIds");
  return Array.isArray(ids) ? ids.length : 0;
}

const emails = (count: number) => `${count} ${count === 1 ? "email" : "emails"}`;

export function formatFailedActionSummary(row: FailedActionLike, accountLabel: string): string {
  const n = emails(messageCount(row.payload));
  const text = (() => {
    switch (row.op) {
      case "mark_read":
        return field(row.payload, "read") === false ? `Mark ${n} as unread` : `Mark ${n} as read`;
      case "set_starred":
        return field(row.payload, "starred") === false ? `Unstar ${n}` : `Star ${n}`;
      case "archive":
        return `Archive ${n}`;
      case "trash":
        return `Move ${n} to trash`;
      case "move_to_mailbox":
        return `Move ${n} to folder`;
      case "modify_memberships":
        return `Edit labels on ${n}`;
      case "permanent_delete":
        return `Permanently delete ${n}`;
      default:
        return row.op;
    }
  })();
  return `${text} (${accountLabel})`;
}

function recipients(draft: unknown): string[] {
  const to = field(draft, "to");
  if (!Array.isArray(to)) return [];
  return to
    .map((entry: unknown) => (typeof entry === "string" ? entry : field(entry, "email")))
    .filter((address): address is string => typeof address === "string")
    .map((address) => address.trim())
    .filter((address) => address !== "");
}

export function formatFailedOutboxSummary(row: FailedOutboxLike, accountLabel: string): string {
  const [first, second, ...rest] = recipients(row.draft);
  if (first === undefined) return `Send message (${accountLabel})`;
  if (second === undefined) return `Send to ${first} (${accountLabel})`;
  if (rest.length === 0) return `Send to ${first}, ${second} (${accountLabel})`;
  return `Send to ${first}, ${second}, +${rest.length} more (${accountLabel})`;
}

/** The collapsed banner line. */
export function summarizeFailureCounts(actions: number, outbox: number): string {
  if (actions === 0 && outbox === 0) return "";
  if (actions === 0) return `${outbox} ${outbox === 1 ? "message" : "messages"} failed to send`;
  if (outbox === 0) return `${actions} ${actions === 1 ? "action" : "actions"} couldn\u2019t complete`;
  return `${actions + outbox} failures`;
}
