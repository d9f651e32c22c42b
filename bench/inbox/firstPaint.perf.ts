// The reads behind a message list's first paint, through the real host into
// an encrypted store: one folder's first page of 200 indexed rows, the
// unified inbox's merge of two accounts' first pages, and grouping 200 rows
// into threads. Each at 10,000 and 100,000 indexed rows; median and p95 of
// repeated runs. Aim: each under 16 ms.
import { it } from "vitest";

import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { compareFolderRows, toFolderRow } from "../../packages/app-shell/src/hooks/folderRows";
import { emailRowToEmail } from "../../packages/app-shell/src/hooks/mailRows";
import { groupEmailsByThread } from "../../packages/app-shell/src/lib/threadGrouping";
import { openTestMailStore } from "../../packages/database/src/testing/mailStoreFixtures";
import { seedInboxes, timed } from "../support/seededInbox";

const PAGE = 200;
const SIZES = [10_000, 100_000];

it("first-paint reads", async () => {
  for (const size of SIZES) {
    const host = new HostHarness();
    try {
      const { db } = await openTestMailStore(host);
      await seedInboxes(db, size);
      await timed("listFolderRowsPage of 200", size, () =>
        db.emails.listFolderRowsPage("a1", "INBOX", { limit: PAGE }),
      );
      await timed("unified merge of two inboxes, first 200", size, async () => {
        const parts = await Promise.all(
          ["a1", "a2"].map(async (accountId) =>
            (await db.emails.listFolderRowsPage(accountId, "INBOX", { limit: PAGE })).map((entry) =>
              toFolderRow(entry, accountId),
            ),
          ),
        );
        return parts.flat().sort(compareFolderRows).slice(0, PAGE);
      });
      const emails = (await db.emails.listByMailbox("a1", "INBOX", { limit: PAGE })).map(emailRowToEmail);
      await timed("grouping 200 rows into threads", size, () => groupEmailsByThread(emails, new Set()));
    } finally {
      await host.close();
    }
  }
});
