import { describe, expect, it } from "vitest";

import type { SqlValue } from "../drivers/types";
import type { Database } from "../database";
import { emailRow, openMailStoreBeforeEach, type TestMailStore } from "../testing/mailStoreFixtures";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  // Enough of a folder that walking or sorting all of it would be the planner's real choice.
  const rows = Array.from({ length: 400 }, (_, n) => emailRow(`m${n}`, { receivedAt: Math.floor(n / 2) }));
  await db.emails.insertMany(rows);
  await db.emailMailboxes.setMembershipsBatch(
    "a1",
    rows.map((row) => ({ emailId: row.id, mailboxIds: ["inbox"] })),
  );
  await db.folderIdIndex.bulkCopyFromEmailMailboxes(1);
  await db.driver.exec("ANALYZE");
});

describe("a page of the folder's rows", () => {
  it.each<[string, { beforeReceivedAt?: number; beforeEmailId?: string }, SqlValue[], string]>([
    ["the first page", {}, ["a1", "inbox", 50], "(account_id=? AND mailbox_id=?)"],
    [
      "a page after a cursor",
      { beforeReceivedAt: 100, beforeEmailId: "m200" },
      ["a1", "inbox", 100, "m200", 50],
      "(sort_received_at,email_id)<(?,?)",
    ],
  ])("%s starts in the folder's order index and sorts nothing", async (_name, cursor, params, range) => {
    const statements = store.statementsFrom("SELECT");
    const page = await db.emails.listFolderRowsPage("a1", "inbox", { limit: 50, ...cursor });
    expect(page).toHaveLength(50);
    const [sql] = statements().filter((text) => text.includes("folder_id_index"));
    if (!sql) throw new Error("the page read ran no statement");
    const plan = await db.driver.query<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, params);
    const details = plan.map((step) => step.detail);
    const walk = details.find((detail) => detail.startsWith("SEARCH f "));
    expect(walk).toContain("USING COVERING INDEX idx_folder_id_index_order");
    expect(walk).toContain(range);
    expect(details.filter((detail) => detail.includes("TEMP B-TREE") || /^SCAN\b/.test(detail))).toEqual([]);
  });

  it("keeps newest first by time and then id across a cursor inside a run of equal times", async () => {
    const first = await db.emails.listFolderRowsPage("a1", "inbox", { limit: 3 });
    const tail = first.at(-1);
    const next = await db.emails.listFolderRowsPage("a1", "inbox", {
      limit: 3,
      beforeReceivedAt: tail?.sortReceivedAt ?? 0,
      beforeEmailId: tail?.emailId ?? "",
    });
    expect([...first, ...next].map((row) => [row.sortReceivedAt, row.emailId])).toEqual([
      [199, "m399"],
      [199, "m398"],
      [198, "m397"],
      [198, "m396"],
      [197, "m395"],
      [197, "m394"],
    ]);
  });
});
