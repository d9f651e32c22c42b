// 20,000 envelopes of the bench corpus synchronised by the engine from the
// scriptable adapter into an encrypted store through the real host: the
// first page, one delta of the rest, then deltas of 500 flag changes. The
// engine's own cost is each run minus the time of its own commitEnvelopes
// calls (a delta's rows are converted inside that call, while the commit's
// first reads are answered); beside it, the same rows committed alone into
// another account.
import { join } from "node:path";

import { it } from "vitest";

import type { EmailStub } from "../../packages/core/src/models/email";
import type { EmailRow } from "../../packages/core/src/models/emailRow";
import type { Changes } from "../../packages/core/src/models/sync";
import { setLogLevels } from "../../packages/core/src/observability/logger";
import { emailToRow } from "../../packages/core/src/sync/emailToRow";
import { systemClock } from "../../packages/core/src/sync/clock";
import { PULL_WINDOW_MS } from "../../packages/core/src/sync/pullAdmission";
import { SyncEngine } from "../../packages/core/src/sync/syncEngine";
import { FakeEmailAdapter, stubOf as toStub } from "../../packages/core/src/testing/fakeEmailAdapter";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { Database } from "../../packages/database/src/database";
import { DesktopSqlPage } from "../../packages/database/src/drivers/desktopSqlDriver";
import { generateCorpus, type CorpusMessage } from "../corpus/corpus";

const ENVELOPES = 20_000;
const FLAG_DELTAS = 10;
const FLAG_CHANGES = 500;
const KEY = `x'${"b".repeat(64)}'`;
const ME = "me@example.net";

const headerOf = (message: CorpusMessage, name: string): string =>
  new RegExp(`^${name}: (.*)$`, "m").exec(message.raw)?.[1]?.trim() ?? "";

/** The corpus message as an adapter's list call delivers it; every fourth is also archived. */
function stubOf(adapter: FakeEmailAdapter, message: CorpusMessage, index: number): EmailStub {
  const subject = headerOf(message, "Subject");
  return toStub(
    adapter.server.newEmail({
      id: `uid-${index + 1}`,
      mailboxIds: index % 4 === 0 ? ["inbox", "archive"] : ["inbox"],
      threadId: `t-${subject.replace(/^Re: /, "")}`,
      messageId: message.messageId,
      inReplyTo: headerOf(message, "In-Reply-To") || null,
      from: { email: message.sender },
      to: [{ email: ME }],
      subject,
      preview: message.raw.split("\r\n\r\n")[1]?.slice(0, 200) ?? "",
      receivedAt: message.date,
      sentAt: message.date,
      size: message.raw.length,
      isRead: index % 3 !== 0,
      isStarred: index % 50 === 0,
      attachmentCount: 0,
    }),
  );
}

const delta = (fields: Partial<Changes>, cursor: string): Changes => ({
  added: [],
  updated: [],
  removedIds: [],
  newState: { cursor, lastSyncedAt: new Date() },
  ...fields,
});

async function timed(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

it("sync engine through the host", async () => {
  setLogLevels({ "corvanta.sync": "error", "corvanta.db": "error" });
  const host = new HostHarness();
  const page = new DesktopSqlPage(async (command, args) =>
    JSON.parse(await host.invoke(command, JSON.stringify(args))),
  );
  await host.invoke("corvanta_data_path", JSON.stringify({ filename: "" }));
  const db = await Database.openWithDriver(
    await page.open(join(host.dataRoot, "Corvanta", "sync-bench.db"), { encryptionKey: KEY }),
  );
  for (const id of ["acct-1", "acct-2"]) {
    await db.driver.exec(
      "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES (?, 'imap', ?, 'Me', 1, 1)",
      [id, ME],
    );
  }
  const adapter = new FakeEmailAdapter({ accountId: "acct-1", accountEmail: ME });
  // Newest first, as the server lists them.
  const stubs = generateCorpus({ count: ENVELOPES, seed: 8 })
    .map((message, index) => stubOf(adapter, message, index))
    .sort((a, b) => b.receivedAt.getTime() - a.receivedAt.getTime());
  const firstPage = stubs.slice(0, 25);
  const rest = stubs.slice(25);
  adapter.script("listMessages", { result: firstPage });
  let queuedBodies = 0;
  // The engine's own commits, timed where they run.
  let engineCommitMs = 0;
  const timedStore = Object.assign(Object.create(db) as Database, {
    commitEnvelopes: async (...args: Parameters<Database["commitEnvelopes"]>) => {
      const start = performance.now();
      try {
        return await db.commitEnvelopes(...args);
      } finally {
        engineCommitMs += performance.now() - start;
      }
    },
  });
  // The engine starts at most a few pulls a minute; its clock moves a window on
  // before each flag delta, so every delta runs instead of waiting for the next minute.
  let clockSkewMs = 0;
  const engine = new SyncEngine({
    clock: { ...systemClock, now: () => Date.now() + clockSkewMs },
    db: timedStore,
    resolver: (accountId) => (accountId === "acct-1" ? adapter : null),
    bodyHydrator: { enqueue: () => void queuedBodies++, prioritize: () => undefined },
    onNewEmails: () => undefined,
  });

  const firstPageMs = await timed(() => engine.bootstrapFirstPage("acct-1"));
  adapter.script("getChanges", { result: delta({ added: rest }, "c1") });
  engineCommitMs = 0;
  const deltaMs = await timed(() => engine.pullChanges("acct-1"));
  const deltaCommitMs = engineCommitMs;

  // The same rows, committed directly into the other account.
  const ctx = { accountEmail: ME, contactEmails: new Set<string>() };
  const asRows = (list: readonly EmailStub[]): EmailRow[] =>
    list.map((stub) => ({ ...emailToRow(stub, ctx), accountId: "acct-2" }));
  await db.mailboxes.upsertMany(
    ["inbox", "archive"].map((id) => ({
      accountId: "acct-2",
      id,
      name: id,
      role: null,
      parentId: null,
      unreadCount: 0,
      totalCount: 0,
      sortOrder: null,
      providerData: null,
    })),
  );
  const restRows = asRows(rest);
  const commitMs = await timed(() =>
    db.commitEnvelopes(
      "acct-2",
      null,
      restRows,
      rest.map((stub) => stub.mailboxIds),
    ),
  );

  let flagDeltaMs = 0;
  let flagCommitMs = 0;
  let flagCommitInsideMs = 0;
  for (let round = 0; round < FLAG_DELTAS; round++) {
    const changed = stubs
      .slice(round * FLAG_CHANGES, (round + 1) * FLAG_CHANGES)
      .map((stub) => ({ ...stub, isRead: !stub.isRead }));
    adapter.script("getChanges", { result: delta({ updated: changed }, `f${round}`) });
    engineCommitMs = 0;
    clockSkewMs += PULL_WINDOW_MS;
    flagDeltaMs += await timed(() => engine.pullChanges("acct-1"));
    if (engineCommitMs === 0) throw new Error(`flag delta ${round} was not pulled`);
    flagCommitInsideMs += engineCommitMs;
    const rows = asRows(changed);
    flagCommitMs += await timed(() =>
      db.commitEnvelopes(
        "acct-2",
        null,
        rows,
        changed.map((stub) => stub.mailboxIds),
      ),
    );
  }
  const stored = await db.emails.countForAccount("acct-1");
  engine.stop();
  await db.close();
  await host.close();
  if (stored !== ENVELOPES) throw new Error(`stored ${stored} of ${ENVELOPES} envelopes`);

  const perSecond = (count: number, ms: number) => Math.round((count * 1000) / ms);
  const round2 = (value: number) => Number(value.toFixed(2));
  const round3 = (value: number) => Number(value.toFixed(3));
  console.log(
    JSON.stringify({
      name: "sync engine through the host",
      envelopes: ENVELOPES,
      firstPageMs: round2(firstPageMs),
      endToEndEnvelopesPerSecond: perSecond(ENVELOPES, firstPageMs + deltaMs),
      deltaEnvelopesPerSecond: perSecond(rest.length, deltaMs),
      // The engine's own cost: the run minus its commitEnvelopes of the same rows.
      engineMicrosecondsPerEnvelope: round2(((deltaMs - deltaCommitMs) * 1000) / rest.length),
      engineShareOfCommit: round3((deltaMs - deltaCommitMs) / deltaCommitMs),
      commitInsideEnginePerSecond: perSecond(rest.length, deltaCommitMs),
      commitAloneEnvelopesPerSecond: perSecond(rest.length, commitMs),
      flagDeltaMs: round2(flagDeltaMs / FLAG_DELTAS),
      flagEngineShareOfCommit: round3((flagDeltaMs - flagCommitInsideMs) / flagCommitInsideMs),
      flagCommitAloneMs: round2(flagCommitMs / FLAG_DELTAS),
      flagChangesPerSecond: perSecond(FLAG_DELTAS * FLAG_CHANGES, flagDeltaMs),
      bodiesQueued: queuedBodies,
    }),
  );
}, 600_000);
