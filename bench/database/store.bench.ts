// The envelope load through the page driver and the real host (bridge
// harness): 20,000 rows in transactions of 500, then reads by an indexed
// column, printed as one JSON line beside the in-process figure, with the
// longest time the host's event loop was blocked during the load.
import { join } from "node:path";

import { it } from "vitest";

import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";

const ROWS = 20_000;
const BATCH = 500;
const READS = 2_000;

it("envelope load through the page driver", async () => {
  const host = new HostHarness({}, ["--report-stalls"]);
  const page = new DesktopSqlPage((command, args) =>
    host.invoke(command, JSON.stringify(args)).then((text) => JSON.parse(text)),
  );
  const path = join(host.dataRoot, "Corvanta", "bench.db");
  await host.invoke("corvanta_data_path", JSON.stringify({ filename: "" }));
  const db = await page.open(path, { encryptionKey: `x'${"a".repeat(64)}'` });
  await db.execBatch?.(
    "CREATE TABLE envelopes (id TEXT PRIMARY KEY, account_id TEXT, mailbox_id TEXT, subject TEXT, " +
      "from_address TEXT, snippet TEXT, received_at INTEGER); " +
      "CREATE INDEX envelopes_received ON envelopes(account_id, received_at);",
  );
  const snippet = "s".repeat(180);
  const writeStart = performance.now();
  for (let start = 0; start < ROWS; start += BATCH) {
    await db.transaction(async (tx) => {
      for (let row = start; row < start + BATCH; row++) {
        await tx.exec("INSERT INTO envelopes VALUES (?,?,?,?,?,?,?)", [
          `m-${row}`,
          "acct-1",
          "INBOX",
          `Subject of message ${row}`,
          "sender@example.org",
          snippet,
          1_700_000_000_000 + row,
        ]);
      }
    });
  }
  const writeSeconds = (performance.now() - writeStart) / 1000;
  let rowsRead = 0;
  const readStart = performance.now();
  for (let read = 0; read < READS; read++) {
    const rows = await db.query(
      "SELECT * FROM envelopes WHERE account_id = ? AND received_at >= ? ORDER BY received_at LIMIT 50",
      ["acct-1", 1_700_000_000_000 + ((read * 7) % (ROWS - 50))],
    );
    rowsRead += rows.length;
  }
  const readSeconds = (performance.now() - readStart) / 1000;
  await page.close(path);
  await host.close();
  const stall = /longest event-loop stall: (\d+) ms/.exec(host.errorOutput());
  console.log(
    JSON.stringify({
      name: "page driver through the host",
      insertRowsPerSecond: Math.round(ROWS / writeSeconds),
      readRowsPerSecond: Math.round(rowsRead / readSeconds),
      longestEventLoopStallMs: stall ? Number(stall[1]) : null,
    }),
  );
}, 600_000);
