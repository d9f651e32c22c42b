import { createLogger } from "@corvanta/core/observability/logger";
import {
  builtRows,
  idsOfRows,
  type CommitEnvelopesOptions,
  type EnvelopeRows,
} from "@corvanta/core/sync/syncStore";

import type { EmailRow } from "./emailRow";
import type { EmailMailboxRepo } from "./emailMailboxRepo";
import type { EmailRepo } from "./emailRepo";
import type { MembershipEntry } from "./membershipMirror";
import type { RecentMoveGuard } from "./recentMoveGuard";
import { type StoreContext, writeTransaction } from "./storeTx";
import type { SyncStateRepo } from "./syncStateRepo";

const log = createLogger("corvanta.db");

export interface EnvelopeCommitDeps {
  store: StoreContext;
  emails: EmailRepo;
  emailMailboxes: EmailMailboxRepo;
  recentMoves: RecentMoveGuard;
  syncState: SyncStateRepo;
}

export interface EnvelopeCommitResult {
  /** Stubs written without any folder: they show in no list until healed. */
  orphanedIds: string[];
}

/**
 * Envelopes with their folder membership, in one transaction whose events
 * reach listeners only after the commit. A message the user deleted
 * permanently stays deleted; one with a pending local change or a move of
 * the last 30 s keeps its current folders. A cursor given moves in the same
 * transaction: with the envelopes of its delta, or not at all.
 */
export async function commitEnvelopes(
  deps: EnvelopeCommitDeps,
  accountId: string,
  defaultMailboxId: string | null,
  envelopes: EnvelopeRows,
  stubMailboxIds: readonly (readonly string[])[],
  options: CommitEnvelopesOptions = {},
): Promise<EnvelopeCommitResult> {
  const { cursor } = options;
  const moveCursorAlone = async (): Promise<EnvelopeCommitResult> => {
    if (cursor) await deps.syncState.upsert(accountId, cursor.mailboxId, cursor.cursor, cursor.lastSyncedAt);
    return { orphanedIds: [] };
  };
  const ids = idsOfRows(envelopes);
  if (ids.length === 0 && stubMailboxIds.length === 0) return moveCursorAlone();
  if (ids.length !== stubMailboxIds.length) {
    throw new Error(
      `commitEnvelopes: stubs (${ids.length}) and stubMailboxIds (${stubMailboxIds.length}) length mismatch`,
    );
  }
  // Both lookups at once: the latched set of a tombstoned message is simply not used.
  const lookups = Promise.all([
    deps.emails.listDeleteTombstoned(accountId, ids),
    deps.emails.listLocalIntentLatched(accountId, ids),
  ]);
  let stubs: readonly EmailRow[];
  try {
    // Built while the lookups are on their way.
    stubs = builtRows(envelopes);
  } catch (error) {
    // The build's failure is the one reported, whatever the lookups answer.
    lookups.catch(() => undefined);
    throw error;
  }
  const [tombstoned, latched] = await lookups;
  const kept = stubs.flatMap((stub, at) =>
    tombstoned.has(stub.id) ? [] : [{ stub, mailboxIds: stubMailboxIds[at] ?? [] }],
  );
  if (kept.length === 0) return moveCursorAlone();

  const orphanedIds: string[] = [];
  const entries: MembershipEntry[] = [];
  for (const { stub, mailboxIds } of kept) {
    const folders = mailboxIds.length > 0 ? mailboxIds : defaultMailboxId === null ? [] : [defaultMailboxId];
    if (folders.length === 0) orphanedIds.push(stub.id);
    else if (!latched.has(stub.id) && !deps.recentMoves.isRecent(accountId, stub.id)) {
      entries.push({ emailId: stub.id, mailboxIds: folders });
    }
  }
  if (orphanedIds.length > 0) {
    log.warn(
      `commitEnvelopes: ${orphanedIds.length} envelope(s) of account ${accountId} arrived without a folder: ${orphanedIds.join(", ")}`,
    );
  }

  await writeTransaction(deps.store, async (tx) => {
    // The cursor goes out with the envelopes, in their round trip: every statement of
    // both is sent before either can fail, so none reaches the host after a rollback.
    await Promise.all([
      deps.emails.insertManyIn(
        tx,
        kept.map(({ stub }) => stub),
      ),
      cursor && deps.syncState.upsertIn(tx, accountId, cursor.mailboxId, cursor.cursor, cursor.lastSyncedAt),
    ]);
    await deps.emailMailboxes.setMembershipsBatchIn(tx, accountId, entries);
  });
  return { orphanedIds };
}
