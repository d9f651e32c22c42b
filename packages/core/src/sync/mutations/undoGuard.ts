import type { JournalRow, MutationTx, RowSnapshot, UndoSnapshot } from "./mutationStore";
import { queryByIdSlices } from "./mailRows";
import { MEMBERSHIP_MOVE_KINDS } from "./mutation";

/**
 * Shapes a stored undo so that it puts back only what its own change did:
 * - a message a sync removed meanwhile is not re-created (unless the change
 *   itself was the delete);
 * - on a message a newer live change has latched, only the columns this
 *   kind wrote go back, the newer latch stays, and memberships stay when the
 *   newer change moved the message;
 * - a restored latch that names a journal which is gone becomes NULL;
 * - folder counts are not restored from the snapshot: the caller moves them
 *   by the difference the undo makes.
 */

const COLUMNS_WRITTEN: Readonly<Record<string, readonly string[]>> = {
  mark_read: ["is_read"],
  set_starred: ["is_starred"],
  modify_memberships: ["categories"],
};

const LABEL_KIND = "modify_memberships";
const DELETE_KIND = "permanent_delete";

/** The message a snapshot row belongs to, or null for rows of no single message. */
export function messageOf(row: RowSnapshot): string | null {
  const key = row.primaryKey;
  const id = row.table === "emails" ? key.id : key.email_id;
  if (typeof id !== "string" || typeof key.account_id !== "string") return null;
  return row.table === "mailboxes" ? null : id;
}

interface MessageState {
  exists: boolean;
  /** The kind of the newer live journal that latched it, if any. */
  newerKind: string | null;
}

/** The latch of each stored message of `emailIds` by id; a message not stored is absent. */
async function readLatches(
  tx: MutationTx,
  accountId: string,
  emailIds: readonly string[],
): Promise<Map<string, string | null>> {
  const rows = await queryByIdSlices<{ id: string; local_intent_id: string | null }>(
    tx,
    "SELECT id, local_intent_id FROM emails WHERE account_id = ? AND id IN (",
    [accountId],
    emailIds,
  );
  return new Map(rows.map((row) => [row.id, row.local_intent_id]));
}

/** The kind of each live journal among `ids`; a journal that is gone is absent. */
async function journalKinds(tx: MutationTx, ids: ReadonlySet<string>): Promise<Map<string, string>> {
  const rows = await queryByIdSlices<{ id: string; kind: string }>(
    tx,
    "SELECT id, kind FROM mutation_journal WHERE id IN (",
    [],
    [...ids],
  );
  return new Map(rows.map((row) => [row.id, row.kind]));
}

/**
 * What the guard needs to know, read in two statements for the whole
 * snapshot: a thousand-message change's undo would otherwise wait on the
 * store a few times a message, its transaction holding every other write.
 */
async function readStates(
  tx: MutationTx,
  journal: JournalRow,
): Promise<{ stateOf(emailId: string): MessageState; isLive(journalId: string): boolean }> {
  const latches = await readLatches(tx, journal.accountId, messagesOf(journal.undoSnapshot));
  const wanted = new Set<string>();
  const other = (latch: unknown): latch is string => typeof latch === "string" && latch !== journal.id;
  for (const latch of latches.values()) if (other(latch)) wanted.add(latch);
  for (const row of journal.undoSnapshot.rowSnapshots) {
    const latch = row.table === "emails" ? row.before?.local_intent_id : undefined;
    if (other(latch)) wanted.add(latch);
  }
  const kinds = await journalKinds(tx, wanted);
  return {
    stateOf(emailId) {
      if (!latches.has(emailId)) return { exists: false, newerKind: null };
      const latch = latches.get(emailId);
      return { exists: true, newerKind: other(latch) ? (kinds.get(latch) ?? null) : null };
    },
    isLive: (journalId) => kinds.has(journalId),
  };
}

export async function guardUndo(tx: MutationTx, journal: JournalRow): Promise<UndoSnapshot> {
  const { stateOf, isLive } = await readStates(tx, journal);
  const kept: RowSnapshot[] = [];
  for (const row of journal.undoSnapshot.rowSnapshots) {
    if (row.table === "mailboxes") continue;
    const emailId = messageOf(row);
    if (emailId === null || row.table === "email_delete_tombstones") {
      kept.push(row);
      continue;
    }
    const state = stateOf(emailId);
    if (!state.exists && journal.kind !== DELETE_KIND) continue;
    const newer = state.newerKind;
    const newerMoved = newer !== null && (MEMBERSHIP_MOVE_KINDS.has(newer) || newer === LABEL_KIND);
    if (row.table !== "emails") {
      if (!newerMoved) kept.push(row);
      continue;
    }
    if (row.before === null) {
      kept.push(row);
      continue;
    }
    if (newer !== null) {
      const columns = COLUMNS_WRITTEN[journal.kind] ?? [];
      const before = Object.fromEntries(
        columns.filter((c) => c in (row.before ?? {})).map((c) => [c, row.before?.[c] ?? null]),
      );
      kept.push({ ...row, before });
      continue;
    }
    const latch = row.before.local_intent_id;
    const latchLives = typeof latch === "string" && latch !== journal.id && isLive(latch);
    kept.push({ ...row, before: { ...row.before, local_intent_id: latchLives ? latch : null } });
  }
  return { rowSnapshots: kept };
}

/** Every message the snapshot names. */
export function messagesOf(snapshot: UndoSnapshot): string[] {
  const ids = new Set<string>();
  for (const row of snapshot.rowSnapshots) {
    const id = messageOf(row);
    if (id !== null && row.table !== "email_delete_tombstones") ids.add(id);
  }
  return [...ids];
}
