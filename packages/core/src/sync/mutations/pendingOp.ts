import type { EmailAdapter } from "../../adapters/emailAdapter";

/** A queued provider call, as `pending_actions` stores it (op name and JSON payload). */
export type PendingOp =
  | { op: "mark_read"; payload: { emailIds: string[]; read: boolean } }
  | { op: "set_starred"; payload: { emailIds: string[]; starred: boolean } }
  | { op: "archive"; payload: { emailIds: string[] } }
  | { op: "trash"; payload: { emailIds: string[] } }
  | { op: "move_to_mailbox"; payload: { emailIds: string[]; mailboxId: string; sourceMailboxIds?: string[] } }
  | { op: "modify_memberships"; payload: { emailIds: string[]; add: string[]; remove: string[] } }
  | { op: "permanent_delete"; payload: { emailIds: string[] } }
  | { op: "set_reply_later"; payload: { threadId: string; value: boolean } }
  | { op: "set_pinned"; payload: { threadId: string; value: boolean } };

/** Performs the op's adapter call; no retries and no persistence, which are the queue's. */
export async function dispatchPendingOp(adapter: EmailAdapter, op: string, payload: unknown): Promise<void> {
  const pending = { op, payload } as PendingOp;
  switch (pending.op) {
    case "mark_read":
      if (pending.payload.read) await adapter.markAsRead(pending.payload.emailIds);
      else await adapter.markAsUnread(pending.payload.emailIds);
      return;
    case "set_starred":
      return adapter.setStarred(pending.payload.emailIds, pending.payload.starred);
    case "archive":
      return adapter.archive(pending.payload.emailIds);
    case "trash":
      return adapter.trash(pending.payload.emailIds);
    case "move_to_mailbox":
      return adapter.moveToMailbox(
        pending.payload.emailIds,
        pending.payload.mailboxId,
        pending.payload.sourceMailboxIds,
      );
    case "modify_memberships":
      if (!adapter.modifyMailboxMemberships) {
        throw new Error("modify_memberships: adapter does not support label editing");
      }
      return adapter.modifyMailboxMemberships(pending.payload.emailIds, {
        add: pending.payload.add,
        remove: pending.payload.remove,
      });
    case "permanent_delete":
      return adapter.permanentlyDelete(pending.payload.emailIds);
    case "set_reply_later":
      return adapter.setThreadFlag(pending.payload.threadId, "replyLater", pending.payload.value);
    case "set_pinned":
      return adapter.setThreadFlag(pending.payload.threadId, "pinned", pending.payload.value);
    default:
      throw new Error(`Unknown pending action op: ${JSON.stringify(op)}`);
  }
}
