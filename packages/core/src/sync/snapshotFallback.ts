import type { EmailAdapter } from "../adapters/emailAdapter";
import type { EmailStub } from "../models/email";
import { isRecentLocalFlagWrite } from "./localFlagWrites";
import { queueBodies, type SyncContext } from "./syncContext";

export const SNAPSHOT_LISTED = 50;
export const SNAPSHOT_CACHED = 100;

/**
 * For adapters without a delta: the inbox's newest envelopes against the
 * cache. New ones are stored, changed flags follow the server unless the
 * user just changed them here; nothing is ever deleted.
 */
export async function runSnapshotFallback(
  ctx: SyncContext,
  accountId: string,
  adapter: EmailAdapter,
): Promise<void> {
  const inbox = await ctx.store.mailboxes.findByRole(accountId, "inbox");
  if (!inbox) return;
  const listed = await adapter.listMessages(inbox.id, { limit: SNAPSHOT_LISTED, signal: ctx.signal });
  if (listed.length === 0) return;
  const cached = new Map(
    (await ctx.store.emails.listByMailbox(accountId, inbox.id, { limit: SNAPSHOT_CACHED })).map((row) => [
      row.id,
      row,
    ]),
  );

  const fresh: EmailStub[] = [];
  for (const stub of listed) {
    const row = cached.get(stub.id);
    if (!row) {
      fresh.push(stub);
      continue;
    }
    if (row.isRead === stub.isRead && row.isStarred === stub.isStarred) continue;
    if (row.localIntentId != null || isRecentLocalFlagWrite(accountId, stub.id, ctx.clock.now())) continue;
    await ctx.store.emails.updateFlags(accountId, stub.id, {
      isRead: stub.isRead,
      isStarred: stub.isStarred,
    });
  }
  if (fresh.length === 0) return;

  await ctx.store.commitEnvelopes(
    accountId,
    null,
    await ctx.rowsOf(accountId, fresh),
    fresh.map((stub) => stub.mailboxIds),
  );
  queueBodies(ctx, accountId, fresh);
  ctx.scheduleMailboxRefresh(accountId);
  ctx.notifyNewEmails(accountId, fresh);
}
