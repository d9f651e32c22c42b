import { describe, expect, it } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { AdapterOperation } from "@corvanta/core/adapters/emailAdapter";
import {
  runArchiveEmail,
  runMarkRead,
  runMarkReadBulk,
  runModifyLabels,
  runMoveEmail,
  runPermanentlyDeleteEmail,
  runSetStarred,
  runTrashEmail,
} from "@corvanta/core/sync/mutations/entryPoints";
import type { RunResult } from "@corvanta/core/sync/mutations/mutation";

import {
  type MutationTestBed,
  emailRow,
  openMutationTestBedBeforeEach,
  seedMailbox,
} from "../testing/mutationTestBed";

let bed: MutationTestBed;

openMutationTestBedBeforeEach(async (opened) => {
  bed = opened;
  await seedMailbox(
    opened.db,
    [
      emailRow("m1", { receivedAt: 3_000 }),
      emailRow("m2", { receivedAt: 2_000, isRead: true }),
      emailRow("m3", { receivedAt: 1_000, snoozedUntil: 9_999_999_999_999 }),
    ],
    { m1: ["inbox", "work"], m2: ["inbox"], m3: ["inbox"] },
  );
  await opened.db.bodies.upsert("a1", "m1", "hello", "<p>hello</p>");
  await opened.db.driver.exec(
    "INSERT INTO attachments (account_id, email_id, id, filename, content_type, size) VALUES ('a1', 'm1', 'att1', 'a.pdf', 'application/pdf', 10)",
  );
});

interface Change {
  kind: string;
  operation: AdapterOperation;
  description: string;
  run: () => Promise<RunResult | null>;
  latched: string[];
}

const CHANGES: Change[] = [
  {
    kind: "mark_read",
    operation: "markAsRead",
    description: "Mark email m1 read",
    run: () => runMarkRead({ accountId: "a1", emailId: "m1", isRead: true }),
    latched: ["m1"],
  },
  {
    kind: "mark_read",
    operation: "markAsUnread",
    description: "Mark 3 emails unread",
    run: () => runMarkReadBulk({ accountId: "a1", emailIds: ["m1", "m2", "m3"], isRead: false }),
    latched: ["m1", "m2", "m3"],
  },
  {
    kind: "set_starred",
    operation: "setStarred",
    description: "Star email m1",
    run: () => runSetStarred({ accountId: "a1", emailId: "m1", isStarred: true }),
    latched: ["m1"],
  },
  {
    kind: "move_to_mailbox",
    operation: "moveToMailbox",
    description: "Move email m1 to archive",
    run: () =>
      runMoveEmail({
        accountId: "a1",
        emailId: "m1",
        fromMailboxIds: ["inbox", "work"],
        toMailboxId: "archive",
      }),
    latched: ["m1"],
  },
  {
    kind: "archive",
    operation: "archive",
    description: "Archive email m1",
    run: () =>
      runArchiveEmail({
        accountId: "a1",
        emailId: "m1",
        fromMailboxIds: ["inbox"],
        toArchiveMailboxId: "archive",
      }),
    latched: ["m1"],
  },
  {
    kind: "trash",
    operation: "trash",
    description: "Trash email m1",
    run: () =>
      runTrashEmail({
        accountId: "a1",
        emailId: "m1",
        fromMailboxIds: ["inbox", "work"],
        trashMailboxId: "trash",
        provider: "imap",
      }),
    latched: ["m1"],
  },
  {
    kind: "permanent_delete",
    operation: "permanentlyDelete",
    description: "Permanently delete email m1",
    run: () => runPermanentlyDeleteEmail({ accountId: "a1", emailId: "m1" }),
    latched: [],
  },
  {
    kind: "modify_memberships",
    operation: "modifyMailboxMemberships",
    description: "Edit labels (add 1, remove 1) on 2 emails",
    run: () =>
      runModifyLabels({
        accountId: "a1",
        emailIds: ["m1", "m2"],
        addMailboxIds: ["work"],
        removeMailboxIds: ["inbox"],
      }),
    latched: ["m1", "m2"],
  },
];

const REFUSALS = [
  { refusal: "auth at the first attempt", error: () => new AdapterError("auth", "rejected"), attempts: 1 },
  {
    refusal: "a permanent failure",
    error: () => new AdapterError("permanent", "no such folder"),
    attempts: 1,
  },
  {
    refusal: "five transient failures",
    error: () => new AdapterError("transient", "timed out"),
    attempts: 5,
  },
];

const CASES = CHANGES.flatMap((change) => REFUSALS.map((refusal) => ({ ...change, ...refusal })));

/** Walks the queue's back-off: 60 s, 120 s, 240 s, 300 s. */
async function passBackoffs(attempts: number) {
  for (const wait of [60_000, 120_000, 240_000, 300_000].slice(0, attempts - 1)) {
    bed.clock.advance(wait);
    await bed.settle();
  }
}

const latchOf = async (id: string) =>
  (
    await bed.db.driver.query<{ local_intent_id: string | null }>(
      "SELECT local_intent_id FROM emails WHERE account_id = 'a1' AND id = ?",
      [id],
    )
  )[0]?.local_intent_id;

describe("a refused change is undone exactly", () => {
  it.each(CASES)("$kind ($description) after $refusal", async (change) => {
    const before = await bed.dump();
    bed.adapter.scriptAlways(change.operation, { error: change.error() });
    const result = await change.run();
    const journalId = result?.journalId;
    expect(journalId).toBeTypeOf("string");
    expect(await bed.dump()).not.toEqual(before);
    for (const id of change.latched) expect(await latchOf(id)).toBe(journalId);

    await bed.queue.start();
    await bed.settle();
    await passBackoffs(change.attempts);

    expect(bed.adapter.callsOf(change.operation)).toHaveLength(change.attempts);
    expect(await bed.dump()).toEqual(before);
    expect(bed.rollbacks).toEqual([
      { journalId, kind: change.kind, description: change.description, reason: "failed_hard" },
    ]);
    expect(bed.logs).toContain(
      change.attempts === 1
        ? "action failed permanently (non-retryable) — rolling back"
        : "action failed permanently — rolling back",
    );
    expect(bed.logs).toContain(
      `[MutationRunner] rolled back ${change.kind} (failed_hard): ${change.description}`,
    );
    const [row] = await bed.db.driver.query<{ status: string; attempts: number }>(
      "SELECT status, attempts FROM pending_actions",
    );
    expect(row).toEqual({ status: "failed_hard", attempts: change.attempts });
  });
});
