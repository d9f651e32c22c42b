import type { Email, EmailStub } from "../../../models/email";
import type { GetChangesOptions } from "../../emailAdapter";
import type { Changes } from "../../../models/sync";
import { createLogger } from "../../../observability/logger";
import { AbortError, isAbortError } from "../../abort";
import type { ServerQuirks } from "../../quirks";
import { categorizeImapError } from "../categorizeImapError";
import type { ImapClient } from "../client";
import { headerToEmail, makeEmailId } from "../headerToEmail";
import { emailFromLocalRow, stubOf, type ImapLocalEmails, type LocalEmailRow } from "../localEmails";
import type { MoveTargets } from "../moveTargets";
import type { ImapSession } from "../session";
import type { ImapSyncState, ImapSyncStateRepo } from "../syncState";
import type { ChangeSet, FlagChange, PathContext } from "./changeSet";
import { trackedFlags } from "./flagChangeDetector";
import { fullScan } from "./fullScan";
import { repairHusks } from "./huskRepair";
import { LocalMailbox } from "./localInbox";
import { recoverUnstoredMail } from "./lostMailRecovery";
import { modSeqPath } from "./modSeqPath";
import { slowPath } from "./slowPath";
import { sweepStaleUids } from "./staleUidSweep";

const log = createLogger("corvanta.imap.sync");

const MAILBOX = "INBOX";

/** Once-per-adapter work, kept by the adapter. */
export interface DeltaSessionFlags {
  huskRepairDone: boolean;
  sweptMailboxes: Set<string>;
}

export interface InboxDeltaDeps {
  accountId: string;
  connect(): Promise<ImapClient>;
  syncState: ImapSyncStateRepo;
  emails: ImapLocalEmails;
  quirks: ServerQuirks;
  moveTargets: MoveTargets;
  flags: DeltaSessionFlags;
  now?: () => number;
}

function checkAbort(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new AbortError("getChanges aborted by shutdown barrier");
}

function choosePath(
  context: PathContext,
  client: ImapClient,
  stored: ImapSyncState | null,
  quirks: ServerQuirks,
) {
  if (!stored) return () => fullScan(context);
  const cursor = {
    uidValidity: stored.uidValidity,
    highestModSeq: stored.highestModSeq,
    lastHighestUid: stored.lastHighestUid ?? 0,
  };
  if (client.hasCapability("QRESYNC") && !quirks.disableQresync) {
    return () => modSeqPath(context, cursor, "qresync");
  }
  if (client.hasCapability("CONDSTORE")) return () => modSeqPath(context, cursor, "condstore");
  return () => slowPath(context, cursor);
}

function withServerFlags(row: LocalEmailRow, flags: readonly string[], accountId: string): EmailStub {
  const tracked = trackedFlags(flags);
  return {
    ...stubOf(emailFromLocalRow(row, accountId, MAILBOX)),
    isRead: tracked.has("\\seen"),
    isStarred: tracked.has("\\flagged"),
    isDraft: tracked.has("\\draft"),
    replyLater: tracked.has("$replylater"),
    pinned: tracked.has("$pinned"),
  };
}

/** The stored rows of the messages whose flags changed: the only full rows a delta reads. */
function readChangedRows(
  changes: readonly FlagChange[],
  emails: ImapLocalEmails,
  accountId: string,
): Promise<Map<string, LocalEmailRow>> {
  if (changes.length === 0) return Promise.resolve(new Map());
  return emails.getMany(
    accountId,
    changes.map((change) => makeEmailId(MAILBOX, change.uid)),
  );
}

function updatedFrom(
  changes: readonly FlagChange[],
  rows: ReadonlyMap<string, LocalEmailRow>,
  accountId: string,
): EmailStub[] {
  const updated: EmailStub[] = [];
  for (const change of changes) {
    const row = rows.get(makeEmailId(MAILBOX, change.uid));
    if (row) updated.push(withServerFlags(row, change.flags, accountId));
  }
  return updated;
}

function uniqueById(emails: readonly Email[]): Email[] {
  return [...new Map(emails.map((email) => [email.id, email])).values()];
}

/** Once per session each; a failure costs only the repair. */
async function sessionRepairs(
  deps: InboxDeltaDeps,
  client: ImapClient,
  context: Omit<PathContext, "session">,
): Promise<{ added: Email[]; removedUids: number[] }> {
  const result = { added: [] as Email[], removedUids: [] as number[] };
  if (!deps.flags.huskRepairDone) {
    deps.flags.huskRepairDone = true;
    try {
      const repair = await client.exclusive((session) =>
        repairHusks({ ...context, session }, deps.accountId, log),
      );
      result.added.push(...repair.added);
      result.removedUids.push(...repair.removedUids);
    } catch (error) {
      log.warn("[husk-repair] failed (non-fatal):", error);
    }
  }
  if (!deps.flags.sweptMailboxes.has(MAILBOX)) {
    deps.flags.sweptMailboxes.add(MAILBOX);
    try {
      const local = await context.local.all();
      result.removedUids.push(
        ...(await client.exclusive((session) => sweepStaleUids(session, MAILBOX, local, log))),
      );
    } catch (error) {
      log.warn("[stale-uid-sweep] failed (non-fatal):", error);
    }
  }
  return result;
}

/** Every INBOX change since the stored cursor; the cursor is written once the new headers are in hand. */
export async function getInboxChanges(
  deps: InboxDeltaDeps,
  options: Pick<GetChangesOptions, "signal" | "storeAdded"> = {},
): Promise<Changes> {
  const { signal, storeAdded } = options;
  const now = deps.now ?? Date.now;
  try {
    checkAbort(signal);
    const client = await deps.connect();
    checkAbort(signal);
    const stored = await deps.syncState.get(deps.accountId, MAILBOX);
    const local = new LocalMailbox(deps.emails, deps.accountId, MAILBOX);
    checkAbort(signal);
    const base = {
      mailbox: MAILBOX,
      local,
      toEmails: (rows: Parameters<PathContext["toEmails"]>[0]) =>
        rows.map((row) => headerToEmail(row, MAILBOX, deps.accountId)),
      ...(storeAdded && { storeAdded }),
    };
    checkAbort(signal);
    const changes: ChangeSet = await client.exclusive(async (session: ImapSession) => {
      const context = { ...base, session };
      const found = await choosePath(context, client, stored, deps.quirks)();
      // A full scan lists everything; otherwise bring back what an earlier run reported but the store lacks.
      const renumbered = stored !== null && found.newState.uidValidity !== stored.uidValidity;
      if (stored?.lastHighestUid && !renumbered) {
        found.added.push(...(await recoverUnstoredMail(context, stored.lastHighestUid)));
      }
      return found;
    });
    const copies = deps.moveTargets.isEmpty
      ? null
      : await client.exclusive((session) => deps.moveTargets.collect(session, deps.accountId));
    // Read before the cursor moves: a failed read must leave the changes to come again.
    const changedRows = await readChangedRows(changes.flagChanges, deps.emails, deps.accountId);
    checkAbort(signal);
    await deps.syncState.put({
      accountId: deps.accountId,
      mailboxId: MAILBOX,
      ...changes.newState,
      lastSyncedAt: now(),
    });
    checkAbort(signal);
    const repairs = await sessionRepairs(deps, client, base);
    const removed = new Set([...changes.removedUids, ...repairs.removedUids]);
    const added = uniqueById([...changes.added, ...repairs.added]).filter(
      (email) => !removed.has(Number(email.id.slice(MAILBOX.length + 1))),
    );
    copies?.settle();
    return {
      added: [...added, ...(copies?.emails ?? [])],
      updated: updatedFrom(
        changes.flagChanges.filter((change) => !removed.has(change.uid)),
        changedRows,
        deps.accountId,
      ),
      removedIds: [...removed].map((uid) => makeEmailId(MAILBOX, uid)),
      newState: { cursor: null, lastSyncedAt: new Date(now()) },
    };
  } catch (error) {
    if (isAbortError(error)) throw error;
    log.warn(`getChanges failed for account ${deps.accountId} mailbox ${MAILBOX}`, error);
    throw categorizeImapError(error);
  }
}
