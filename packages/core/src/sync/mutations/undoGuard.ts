import type { JournalRow, MutationTx, RowSnapshot, UndoSnapshot } from "./mutationStore";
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

async function journalKind(tx: MutationTx, id: string): Promise<string | null> {
  const [row] = await tx.query<{ kind: string }>("SELECT kind FROM mutation_journal WHERE id = ?", [id]);
  return row?.kind ?? null;
}

interface MessageState {
  exists: boolean;
  /** The kind of the newer live journal that latched it, if any. */
  newerKind: string | null;
}

async function messageState(tx: MutationTx, journal: JournalRow, emailId: string): Promise<MessageState> {
  const [row] = await tx.query<{ local_intent_id: string | null }>(
    "SELECT local_intent_id FROM emails WHERE account_id = ? AND id = ?",
    [journal.accountId, emailId],
  );
  if (!row) return { exists: false, newerKind: null };
  const latch = row.local_intent_id;
  if (latch === null || latch === journal.id) return { exists: true, newerKind: null };
  return { exists: true, newerKind: await journalKind(tx, latch) };
}

export async function guardUndo(tx: MutationTx, journal: JournalRow): Promise<UndoSnapshot> {
  const states = new Map<string, MessageState>();
  const stateOf = async (emailId: string) => {
    let state = states.get(emailId);
    if (!state) {
      state = await messageState(tx, journal, emailId);
      states.set(emailId, state);
    }
    return state;
  };
  const kept: RowSnapshot[] = [];
  for (const row of journal.undoSnapshot.rowSnapshots) {
    if (row.table === "mailboxes") continue;
    const emailId = messageOf(row);
    if (emailId === null || row.table === "email_delete_tombstones") {
      kept.push(row);
      continue;
    }
    const state = await stateOf(emailId);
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
    const latchLives =
      typeof latch === "string" && latch !== journal.id && (await journalKind(tx, latch)) !== null;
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
