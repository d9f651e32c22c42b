import type { EmailAdapter, GetChangesOptions } from "../adapters/emailAdapter";
import type { EmailStub } from "../models/email";
import type { Changes, SyncState } from "../models/sync";
import { settleLater } from "../utils/settleLater";
import { isNotImplementedError } from "./errorClassifiers";
import { runSnapshotFallback } from "./snapshotFallback";
import { queueBodies, type RowMapper, type SyncContext } from "./syncContext";
import { ACCOUNT_WIDE, type EnvelopeRows, type SyncCursorWrite } from "./syncStore";

export type DeltaPullResult = "delta" | "snapshot";

interface NetDelta {
  added: EmailStub[];
  updated: EmailStub[];
  removed: string[];
}

/** A message created and destroyed within one delta is neither stored nor announced. */
function netOf(changes: Changes): NetDelta {
  // The common delta removes nothing: no id sets to build over a large page.
  if (changes.removedIds.length === 0) {
    return { added: changes.added.slice(), updated: changes.updated.slice(), removed: [] };
  }
  const removedIds = new Set(changes.removedIds);
  const addedIds = new Set(changes.added.map((stub) => stub.id));
  return {
    added: changes.added.filter((stub) => !removedIds.has(stub.id)),
    updated: changes.updated.filter((stub) => !removedIds.has(stub.id)),
    removed: changes.removedIds.filter((id) => !addedIds.has(id)),
  };
}

function lookupsInto(
  ctx: SyncContext,
  accountId: string,
): Required<Omit<GetChangesOptions, "signal" | "storeAdded">> {
  const { emails, mailboxes } = ctx.store;
  return {
    isKnownEmailId: async (id) => (await emails.listExistingIds(accountId, [id])).has(id),
    getKnownEmailFlags: async (id) => {
      const row = await emails.get(accountId, id);
      return row ? { isRead: row.isRead } : null;
    },
    listKnownInboxEmails: async (limit) => {
      const inbox = await mailboxes.findByRole(accountId, "inbox");
      if (!inbox) return [];
      const rows = await emails.listByMailbox(accountId, inbox.id, { limit });
      return rows
        .filter((row) => row.localIntentId == null)
        .map((row) => ({ id: row.id, receivedAtMs: row.receivedAt }));
    },
  };
}

async function readCursor(ctx: SyncContext, accountId: string): Promise<SyncState> {
  const row = await ctx.store.syncState.get(accountId, ACCOUNT_WIDE);
  return {
    cursor: row?.cursor ?? null,
    lastSyncedAt: row?.lastSyncedAt == null ? null : new Date(row.lastSyncedAt),
  };
}

function cursorOf(ctx: SyncContext, changes: Changes): SyncCursorWrite {
  const syncedAt = changes.newState.lastSyncedAt?.getTime();
  return {
    mailboxId: ACCOUNT_WIDE,
    cursor: changes.newState.cursor,
    lastSyncedAt: syncedAt !== undefined && Number.isFinite(syncedAt) ? syncedAt : ctx.clock.now(),
  };
}

/**
 * Envelopes of a pull into the store; those that name no folder are healed at
 * once. A cursor given moves with them, so only for envelopes that all name one.
 */
async function commitPulled(
  ctx: SyncContext,
  accountId: string,
  rows: EnvelopeRows,
  stubs: readonly EmailStub[],
  cursor?: SyncCursorWrite,
): Promise<void> {
  if (stubs.length === 0) return;
  // No default folder: a pulled envelope may live in any of them.
  const { orphanedIds } = await ctx.store.commitEnvelopes(
    accountId,
    null,
    rows,
    stubs.map((stub) => stub.mailboxIds),
    cursor && { cursor },
  );
  if (orphanedIds.length > 0) {
    ctx.log.warn("[SyncEngine] pullChanges committed envelopes with no mailboxIds", {
      count: orphanedIds.length,
    });
    // At once: the cursor is about to move past them.
    await ctx.healOrphanedEnvelopes(accountId, orphanedIds);
  }
}

/**
 * One delta from the adapter into the store. A failure before the cursor
 * is written leaves it where it was, so the same delta comes again.
 */
export async function runDeltaPull(
  ctx: SyncContext,
  accountId: string,
  adapter: EmailAdapter,
): Promise<DeltaPullResult> {
  // The store answers in arrival order: the cursor is asked for first, so the
  // delta waits for it alone, and the account's notability context is read beside the delta.
  const cursor = readCursor(ctx, accountId);
  const mapper = settleLater(ctx.rowMapper(accountId));
  let readyMapper: RowMapper | null = null;
  mapper.then((toRows) => (readyMapper = toRows)).catch(() => undefined);
  const state = await cursor;
  // Parts of `added` the adapter had stored ahead of the rest, in the order handed over.
  const storedEarly: EmailStub[] = [];
  let storing: Promise<void> = Promise.resolve();
  const storeAdded = (part: EmailStub[]): Promise<void> => {
    // Converted now, while the part before is still being stored.
    const rows = readyMapper ? readyMapper(part) : null;
    storing = settleLater(
      storing.then(async () => {
        await commitPulled(ctx, accountId, rows ?? (await mapper)(part), part);
        storedEarly.push(...part);
      }),
    );
    return storing;
  };
  let changes: Changes;
  try {
    changes = await adapter.getChanges(state, {
      signal: ctx.signal,
      ...lookupsInto(ctx, accountId),
      storeAdded,
    });
  } catch (error) {
    if (!isNotImplementedError(error)) throw error;
    await runSnapshotFallback(ctx, accountId, adapter);
    return "snapshot";
  }

  // Every part handed over is stored, or its failure fails the pull, before the cursor moves.
  await storing;
  const all = storedEarly.length === 0 ? changes : { ...changes, added: [...storedEarly, ...changes.added] };
  const net = netOf(all);
  const dropped = {
    added: all.added.length - net.added.length,
    updated: changes.updated.length - net.updated.length,
    removed: changes.removedIds.length - net.removed.length,
  };
  if (dropped.added + dropped.updated + dropped.removed > 0) {
    ctx.log.info("[SyncEngine] pullChanges netted create+destroy overlap", dropped);
  }

  const early = new Set(storedEarly);
  const written = [...net.added.filter((stub) => !early.has(stub)), ...net.updated];
  const toRows = await mapper;
  const rows: EnvelopeRows = { ids: written.map((stub) => stub.id), build: () => toRows(written) };
  const nextCursor = cursorOf(ctx, changes);
  // When this commit is the pull's last write (no deletes, no healing after it), the
  // cursor moves in its transaction instead of a round trip of its own.
  const lastWrite =
    written.length > 0 &&
    changes.removedIds.length === 0 &&
    written.every((stub) => stub.mailboxIds.length > 0);
  if (lastWrite) {
    await commitPulled(ctx, accountId, rows, written, nextCursor);
  } else {
    await commitPulled(ctx, accountId, rows, written);
    if (changes.removedIds.length > 0) {
      // Every listed id, overlaps included, so local placeholders (and parts stored early) go too.
      await ctx.store.emails.deleteMany(accountId, changes.removedIds);
      await ctx.store.emails.removeDeleteTombstones(accountId, changes.removedIds);
    }
    const { mailboxId, cursor: value, lastSyncedAt } = nextCursor;
    await ctx.store.syncState.upsert(accountId, mailboxId, value, lastSyncedAt);
  }

  if (changes.requiresResync) {
    ctx.log.info("[SyncEngine] pullChanges requiresResync → re-bootstrap", { accountId });
    await ctx.bootstrap(accountId);
  }
  queueBodies(ctx, accountId, net.added);
  if (net.added.length + net.updated.length + net.removed.length > 0) ctx.scheduleMailboxRefresh(accountId);
  if (net.added.length > 0) ctx.notifyNewEmails(accountId, net.added);
  return "delta";
}
