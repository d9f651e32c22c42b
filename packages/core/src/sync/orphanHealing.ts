import { AdapterError } from "../adapters/adapterError";
import type { EmailAdapter } from "../adapters/emailAdapter";
import type { SyncContext } from "./syncContext";

export const MAX_ORPHAN_HEALS = 25;

/**
 * Re-files envelopes that landed in no folder with the provider's own
 * answer. Only the provider saying "gone" or "in no folder" deletes a row;
 * it is never filed into a guessed folder.
 */
export async function healOrphanedEnvelopes(
  ctx: SyncContext,
  accountId: string,
  adapter: EmailAdapter,
  ids: readonly string[],
): Promise<void> {
  const candidates = ids.slice(0, MAX_ORPHAN_HEALS);
  let refiled = 0;
  let dropped = 0;
  let failed = 0;
  for (const id of candidates) {
    try {
      const email = await adapter.getEmail(id, { signal: ctx.signal });
      if (email.mailboxIds.length === 0) {
        await ctx.store.emails.deleteMany(accountId, [id]);
        dropped++;
      } else {
        await ctx.store.commitEnvelopes(accountId, null, await ctx.rowsOf(accountId, [email]), [
          email.mailboxIds,
        ]);
        refiled++;
      }
    } catch (error) {
      if (error instanceof AdapterError && error.category === "gone") {
        await ctx.store.emails.deleteMany(accountId, [id]).then(
          () => dropped++,
          () => failed++,
        );
        continue;
      }
      failed++;
      ctx.log.warn(
        `[SyncEngine] healOrphanedEnvelopes: could not re-file ${id} on ${accountId} — still invisible, will retry next sweep`,
        error,
      );
    }
  }
  ctx.log.info("[SyncEngine] healed orphaned envelopes", {
    candidates: candidates.length,
    refiled,
    dropped,
    failed,
  });
}
