import { createLogger, type Logger } from "../../observability/logger";
import { getPowerEvents, type PowerEvents } from "../../platform/powerEvents";
import { chunked, placeholders } from "../../utils/sqlLists";
import { type SyncClock, systemClock } from "../clock";
import { patchCrossAccount, patchEmails } from "./cachePrediction";
import { withCountShift } from "./folderCounts";
import type { MutationStore } from "./mutationStore";
import type { QueryCache } from "./queryCache";
import { groupBy } from "../../utils/groupBy";

/**
 * Snooze is this device's own metadata: no journal, no queue row, no
 * provider call. A snoozed message leaves its folders' unread counts until
 * it wakes.
 */

export interface SnoozeRequest {
  emailIds: readonly string[];
  /** Null wakes the messages now. */
  wakeAtMs: number | null;
  accountByEmailId: ReadonlyMap<string, string> | Readonly<Record<string, string>>;
}

export interface SnoozeResult {
  appliedIds: string[];
  affectedAccountIds: string[];
}

export type SnoozeStore = Pick<MutationStore, "writeTransaction">;

const ID_CHUNK = 400;

function groupByAccount(request: SnoozeRequest): Map<string, string[]> {
  const accounts = request.accountByEmailId;
  const lookup = (id: string): string | undefined =>
    accounts instanceof Map
      ? (accounts as ReadonlyMap<string, string>).get(id)
      : (accounts as Record<string, string>)[id];
  return groupBy(
    new Set(request.emailIds),
    (id) => lookup(id) || undefined,
    (id) => id,
  );
}

function predictSnooze(qc: QueryCache, accountId: string, ids: string[], wakeAtMs: number | null): void {
  patchEmails(qc, accountId, ids, { snoozedUntil: wakeAtMs });
  if (wakeAtMs === null) {
    patchCrossAccount(qc, "snoozed", accountId, ids, { drop: true });
  } else {
    patchCrossAccount(qc, "snoozed", accountId, ids, { patch: { snoozedUntil: wakeAtMs } });
    patchCrossAccount(qc, "flagged", accountId, ids, { drop: true });
  }
}

export async function applySnooze(
  db: SnoozeStore,
  qc: QueryCache,
  request: SnoozeRequest,
  log: Logger = createLogger("corvanta.sync"),
): Promise<SnoozeResult> {
  const groups = groupByAccount(request);
  for (const [accountId, ids] of groups) predictSnooze(qc, accountId, ids, request.wakeAtMs);
  const result: SnoozeResult = { appliedIds: [], affectedAccountIds: [] };
  for (const [accountId, ids] of groups) {
    try {
      await db.writeTransaction((tx) =>
        withCountShift(tx, accountId, ids, async () => {
          for (const chunk of chunked(ids, ID_CHUNK)) {
            await tx.exec(
              `UPDATE emails SET snoozed_until = ? WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
              [request.wakeAtMs, accountId, ...chunk],
            );
          }
          tx.batch.emit({ kind: "emails", accountId, ids });
        }),
      );
      result.appliedIds.push(...ids);
      result.affectedAccountIds.push(accountId);
    } catch (error) {
      log.error(`[runSnooze] SQLite transaction failed for account ${accountId}:`, error);
      void qc.invalidateQueries({ queryKey: ["db", "emails", accountId] });
    }
  }
  return result;
}

export interface SnoozeWakeStore extends SnoozeStore {
  readonly emails: {
    findDueSnoozes(nowMs: number, limit: number): Promise<readonly { accountId: string; id: string }[]>;
  };
}

const WAKE_EVERY_MS = 60_000;
const WAKE_BATCH = 200;

/** Brings snoozed messages back, unread, once their time has come. */
export class SnoozeWakeRunner {
  private timer: unknown = null;
  private stopPower: (() => void) | null = null;
  private running = false;
  private pass: Promise<void> | null = null;

  constructor(
    private readonly db: SnoozeWakeStore,
    private readonly clock: SyncClock = systemClock,
    private readonly power: PowerEvents = getPowerEvents(),
    private readonly log: Logger = createLogger("corvanta.sync"),
  ) {}

  start(): void {
    if (this.running) return;
    this.running = true;
    this.stopPower = this.power.on("resume", () => void this.runPass());
    void this.runPass();
  }

  stop(): void {
    this.running = false;
    this.stopPower?.();
    this.stopPower = null;
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
  }

  /** One pass; a pass already running is joined. */
  runPass(): Promise<void> {
    this.pass ??= this.wakeDue().finally(() => {
      this.pass = null;
      this.arm();
    });
    return this.pass;
  }

  private arm(): void {
    if (!this.running) return;
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = this.clock.setTimeout(() => {
      this.timer = null;
      void this.runPass();
    }, WAKE_EVERY_MS);
  }

  private async wakeDue(): Promise<void> {
    const due = await this.db.emails.findDueSnoozes(this.clock.now(), WAKE_BATCH);
    let woke = 0;
    for (const { accountId, id } of due) {
      try {
        await this.db.writeTransaction((tx) =>
          withCountShift(tx, accountId, [id], async () => {
            await tx.exec(
              "UPDATE emails SET snoozed_until = NULL, is_read = 0 WHERE account_id = ? AND id = ?",
              [accountId, id],
            );
            tx.batch.emit({ kind: "emails", accountId, ids: [id] });
          }),
        );
        woke += 1;
      } catch (error) {
        this.log.error(`[snoozeWake] updateFlags failed for ${accountId}/${id}:`, error);
      }
    }
    this.log.info(`[snoozeWake] woke ${woke} email(s)`);
  }
}
