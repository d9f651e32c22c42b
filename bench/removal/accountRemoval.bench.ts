// Removing an account of 20,000 messages (envelopes, folder memberships and
// bodies) from an encrypted mail store through the real host (bridge
// harness): how soon the store drops it (what the sidebar shows), the whole
// local clean-up, and the host's longest event-loop stall meanwhile.
import { join } from "node:path";

import { it } from "vitest";

import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { inboxStoreInitialState, useInboxStore } from "../../packages/app-shell/src/stores/inboxStore";
import type { StoredAccount } from "../../packages/core/src/models/storedAccount";
import { Database } from "../../packages/database/src/database";
import { registerDatabase, resetDatabase } from "../../packages/database/src/databaseSlot";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import { emailRow, mailboxRow } from "../../packages/database/src/testing/mailStoreFixtures";

const MESSAGES = 20_000;
const BATCH = 1_000;
const KEY = `x'${"b".repeat(64)}'`;

const account = (id: string): StoredAccount => ({
  id,
  provider: "imap",
  email: `${id}@example.net`,
  displayName: id,
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
  session: null,
});

it("removing a 20,000-message account through the host", async () => {
  const host = new HostHarness({}, ["--report-stalls"]);
  const page = new DesktopSqlPage(async (command, args) =>
    JSON.parse(await host.invoke(command, JSON.stringify(args))),
  );
  await host.invoke("corvanta_data_path", JSON.stringify({ filename: "" }));
  const db = await Database.openWithDriver(
    await page.open(join(host.dataRoot, "Corvanta", "removal-bench.db"), { encryptionKey: KEY }),
  );
  registerDatabase(db);
  for (const id of ["gone", "kept"]) {
    await db.driver.exec(
      "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES (?, 'imap', ?, ?, 1, 1)",
      [id, `${id}@example.net`, id],
    );
    await db.mailboxes.upsert(mailboxRow("INBOX", { accountId: id }));
  }
  for (let start = 0; start < MESSAGES; start += BATCH) {
    const rows = Array.from({ length: BATCH }, (_, n) =>
      emailRow(`m${start + n}`, {
        accountId: "gone",
        threadId: `t${(start + n) % 5000}`,
        receivedAt: start + n,
      }),
    );
    await db.commitEnvelopes(
      "gone",
      "INBOX",
      rows,
      rows.map(() => ["INBOX"]),
    );
  }
  useInboxStore.setState(inboxStoreInitialState, true);
  useInboxStore.getState().addLockedAccount(account("gone"));
  useInboxStore.getState().addLockedAccount(account("kept"));

  let droppedAt = 0;
  const stop = useInboxStore.subscribe((state) => {
    if (!droppedAt && !state.accounts.some((entry) => entry.account.id === "gone"))
      droppedAt = performance.now();
  });
  const start = performance.now();
  await useInboxStore.getState().removeAccountFromDeviceOnly("gone", { silent: true });
  const totalMs = performance.now() - start;
  stop();
  const [left] = await db.driver.query<{ n: number }>(
    "SELECT count(*) AS n FROM emails WHERE account_id = 'gone'",
  );
  await db.close();
  resetDatabase();
  await host.close();
  const stall = /longest event-loop stall: (\d+) ms/.exec(host.errorOutput());
  console.log(
    JSON.stringify({
      name: "removing a 20,000-message account",
      messages: MESSAGES,
      leftRows: Number(left?.n ?? -1),
      storeDropMs: Math.round(droppedAt - start),
      cleanupMs: Math.round(totalMs),
      longestHostStallMs: stall ? Number(stall[1]) : null,
    }),
  );
});
