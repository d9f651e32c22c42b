// commitEnvelopes of 10,000 envelopes with their folder membership into an
// encrypted mail store through the real host (bridge harness): envelopes per
// second, beside the very statements the page sent replayed in-process on
// the same SQLCipher build (bench_statement_replay), and their ratio.
import { join } from "node:path";

import { it } from "vitest";

import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { Database } from "../../packages/database/src/database";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import type { EmailRow } from "../../packages/database/src/repositories/emailRow";
import { mailboxRow } from "../../packages/database/src/testing/mailStoreFixtures";
import { generateCorpus, type CorpusMessage } from "../corpus/corpus";
import { StatementLog, replayInProcess } from "../support/statementReplay";

const ENVELOPES = 10_000;
const KEY = `x'${"a".repeat(64)}'`;

const headerOf = (message: CorpusMessage, name: string): string =>
  new RegExp(`^${name}: (.*)$`, "m").exec(message.raw)?.[1]?.trim() ?? "";

/** The corpus message as the envelope a sync would store; a thread per subject. */
function envelopeOf(message: CorpusMessage, index: number): EmailRow {
  const subject = headerOf(message, "Subject");
  const received = message.date.getTime();
  return {
    accountId: "acct-1",
    id: `uid-${index + 1}`,
    threadId: `t-${subject.replace(/^Re: /, "")}`,
    messageId: message.messageId,
    inReplyTo: headerOf(message, "In-Reply-To") || null,
    references: [],
    from: { address: message.sender, displayName: null },
    to: [{ address: "me@example.net", displayName: null }],
    cc: [],
    bcc: [],
    replyTo: [],
    subject,
    preview: message.raw.split("\r\n\r\n")[1]?.slice(0, 200) ?? "",
    receivedAt: received,
    sentAt: received,
    size: message.raw.length,
    isRead: index % 3 !== 0,
    isStarred: index % 50 === 0,
    isDraft: false,
    headers: {},
    bodyHydrated: false,
    lastSyncedAt: received,
    replyLater: false,
    pinned: false,
  };
}

it("commitEnvelopes through the host", async () => {
  const host = new HostHarness();
  const log = new StatementLog();
  const page = new DesktopSqlPage(async (command, args) => {
    log.record(command, args);
    return JSON.parse(await host.invoke(command, JSON.stringify(args)));
  });
  await host.invoke("corvanta_data_path", JSON.stringify({ filename: "" }));
  const path = join(host.dataRoot, "Corvanta", "commit-bench.db");
  const db = await Database.openWithDriver(await page.open(path, { encryptionKey: KEY }));
  await db.driver.exec(
    "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES ('acct-1', 'imap', 'me@example.net', 'Me', 1, 1)",
  );
  for (const id of ["INBOX", "Archive"]) {
    await db.mailboxes.upsert(mailboxRow(id, { accountId: "acct-1" }));
  }
  const stubs = generateCorpus({ count: ENVELOPES, seed: 8 }).map(envelopeOf);
  // Every fourth message is also filed in the archive, as labels do.
  const folders = stubs.map((_, index) => (index % 4 === 0 ? ["INBOX", "Archive"] : ["INBOX"]));

  log.timing = true;
  const start = performance.now();
  await db.commitEnvelopes("acct-1", "INBOX", stubs, folders);
  const hostSeconds = (performance.now() - start) / 1000;
  log.timing = false;
  const statements = log.timedCount;
  await db.close();
  await host.close();

  const inProcessSeconds = replayInProcess(log.entries);
  console.log(
    JSON.stringify({
      name: "commitEnvelopes through the host",
      envelopes: ENVELOPES,
      statements,
      envelopesPerSecond: Math.round(ENVELOPES / hostSeconds),
      inProcessEnvelopesPerSecond:
        inProcessSeconds === null ? null : Math.round(ENVELOPES / inProcessSeconds),
      hostToInProcessRatio:
        inProcessSeconds === null ? null : Number((hostSeconds / inProcessSeconds).toFixed(2)),
    }),
  );
}, 600_000);
