import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { DraftEmail } from "@corvanta/core/models/draft";
import { InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import type { OutboxStore } from "@corvanta/core/sync/outbox/outboxStore";
import { OutboxService, type OutboxServiceOptions } from "@corvanta/core/sync/outbox/outboxService";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { ScriptedPowerEvents } from "@corvanta/core/testing/scriptedPowerEvents";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { OutboxRow } from "../repositories/outboxRepo";
import { addAccount, openTestMailStore } from "../testing/mailStoreFixtures";

let host: HostHarness;
let db: Database;
let clock: ManualClock;
let power: ScriptedPowerEvents;
let adapter: FakeEmailAdapter;
let service: OutboxService | null;
let warn: ReturnType<typeof vi.spyOn>;

beforeAll(() => {
  host = new HostHarness();
});

afterAll(async () => {
  await host?.close();
});

beforeEach(async () => {
  ({ db } = await openTestMailStore(host));
  await addAccount(db, "a1");
  clock = new ManualClock();
  power = new ScriptedPowerEvents();
  adapter = new FakeEmailAdapter({ accountId: "a1" });
  service = null;
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "info").mockImplementation(() => undefined);
});

afterEach(async () => {
  service?.stop();
  vi.restoreAllMocks();
  await db.driver.close();
});

// The mail store is what the service runs on.
const store = (): OutboxStore => db;

function startService(options: Partial<OutboxServiceOptions> = {}): OutboxService {
  service = new OutboxService({
    db: store(),
    resolveAdapter: (accountId) => (accountId === "a1" ? adapter : null),
    powerEvents: power,
    clock,
    ...options,
  });
  return service;
}

function draft(subject: string, more: Partial<DraftEmail> = {}): DraftEmail {
  return {
    accountId: "a1",
    to: [{ email: "bob@example.net" }],
    cc: [],
    bcc: [],
    subject,
    bodyText: "hello",
    bodyHtml: "",
    attachments: [],
    ...more,
  };
}

async function rows(): Promise<OutboxRow[]> {
  return db.outbox
    .listByStatus("a1", "pending")
    .then(async (pending) => [
      ...pending,
      ...(await db.outbox.listByStatus("a1", "sending")),
      ...(await db.outbox.listByStatus("a1", "failed_hard")),
    ]);
}

const sentSubjects = (): string[] => adapter.callsOf("sendEmail").map(([sent]) => sent.subject);

/** Lets the drains the last step woke run to their end. */
async function settle(): Promise<void> {
  for (let round = 0; round < 5; round++) {
    await new Promise((done) => setTimeout(done, 5));
    await service?.drainAccount("a1");
  }
}

describe("queueing", () => {
  it.each([
    ["keeps a usable Message-ID", "<mine.1@example.org>", "<mine.1@example.org>"],
    ["brackets a bare one", "mine.2@example.org", "<mine.2@example.org>"],
    [
      "replaces one unfit for a header",
      "<two words@x>\r\nBcc: y",
      /^<[0-9a-f]{32}\.[0-9a-z]+@corvanta\.app>$/,
    ],
    ["mints one when there is none", undefined, /^<[0-9a-f]{32}\.[0-9a-z]+@corvanta\.app>$/],
  ])("%s", async (_case, given, expected) => {
    const outbox = startService();
    const id = await outbox.enqueue("a1", draft("s", given === undefined ? {} : { messageId: given }));
    const stored = (await db.outbox.get(id))?.draft as DraftEmail;
    if (typeof expected === "string") expect(stored.messageId).toBe(expected);
    else expect(stored.messageId).toMatch(expected);
  });

  it("sends what was queued before start and what is queued after, once each, and deletes the rows", async () => {
    const outbox = startService();
    await outbox.enqueue("a1", draft("before start"));
    await outbox.start();
    await outbox.enqueue("a1", draft("after start"));
    await settle();
    expect(sentSubjects()).toEqual(["before start", "after start"]);
    expect(await rows()).toEqual([]);
  });
});

describe("failures and retries", () => {
  it("backs off 60 s after the first failure, keeps the Message-ID on every attempt, and fails hard after five with one notice", async () => {
    const failedHard = vi.fn();
    const outbox = startService({ onSendFailedHard: failedHard });
    adapter.scriptAlways("sendEmail", {
      error: new AdapterError("transient", "421 try later", { provider: "imap" }),
    });
    const id = await outbox.enqueue("a1", draft("doomed"));
    await outbox.start();
    await settle();
    expect(await db.outbox.get(id)).toMatchObject({
      status: "pending",
      attempts: 1,
      lastError: "421 try later",
    });
    expect(warn).toHaveBeenCalledWith(
      `[outboxService] send row=${id} account=a1 attempt 1/5 failed (retry in 60s): 421 try later`,
    );
    // Its own status writes wake the drain: the back-off still holds.
    clock.advance(59_999);
    await settle();
    expect(adapter.callsOf("sendEmail")).toHaveLength(1);
    for (const wait of [1, 120_000, 240_000, 300_000]) {
      clock.advance(wait);
      await settle();
    }
    const attempts = adapter.callsOf("sendEmail").map(([sent]) => sent.messageId);
    expect(attempts).toHaveLength(5);
    expect(new Set(attempts).size).toBe(1);
    expect(await db.outbox.get(id)).toMatchObject({ status: "failed_hard", attempts: 5 });
    expect(failedHard).toHaveBeenCalledTimes(1);
    expect(failedHard).toHaveBeenCalledWith("a1", "421 try later");
    clock.advance(600_000);
    await settle();
    expect(adapter.callsOf("sendEmail")).toHaveLength(5);
  });

  it("sends a row in back-off at once when the user asks for it again", async () => {
    const outbox = startService();
    adapter.script("sendEmail", {
      error: new AdapterError("transient", "451 4.3.0 try later", { provider: "imap" }),
    });
    const id = await outbox.enqueue("a1", draft("later"));
    await outbox.start();
    await settle();
    expect(await db.outbox.get(id)).toMatchObject({
      status: "pending",
      attempts: 1,
      lastError: "451 4.3.0 try later",
    });
    expect(await db.outbox.retryFailed(id)).toBe(true);
    await outbox.retryNow(id, "a1");
    await settle();
    expect(sentSubjects()).toEqual(["later", "later"]);
    expect(await rows()).toEqual([]);
  });

  it("goes on with the next due row while one is in back-off", async () => {
    const outbox = startService();
    adapter.script("sendEmail", { error: new Error("552 message too big") });
    await outbox.enqueue("a1", draft("big"));
    await outbox.enqueue("a1", draft("small"));
    await outbox.start();
    await settle();
    expect(sentSubjects()).toEqual(["big", "small"]);
    expect((await rows()).map((row) => (row.draft as DraftEmail).subject)).toEqual(["big"]);
  });

  it("probes before a retry and deletes a row whose message is already in Sent, without sending", async () => {
    const outbox = startService();
    const id = await outbox.enqueue("a1", draft("crashed mid-send", { messageId: "<landed@corvanta.app>" }));
    // A crash after the send: the row still says "sending".
    await db.outbox.markSending(id);
    adapter.script("findSentByMessageId", { result: true });
    await outbox.start();
    await settle();
    expect(adapter.callsOf("findSentByMessageId")).toEqual([["<landed@corvanta.app>"]]);
    expect(adapter.callsOf("sendEmail")).toEqual([]);
    expect(await db.outbox.get(id)).toBeNull();
  });

  it("skips the probe on a first attempt and sends on when the probe fails", async () => {
    const outbox = startService();
    const first = await outbox.enqueue("a1", draft("first"));
    const second = await outbox.enqueue("a1", draft("retried"));
    await db.outbox.markSending(second);
    adapter.script("findSentByMessageId", { error: new Error("SEARCH failed") });
    await outbox.start();
    await settle();
    expect(adapter.callsOf("findSentByMessageId")).toHaveLength(1);
    expect(sentSubjects()).toEqual(["first", "retried"]);
    expect([await db.outbox.get(first), await db.outbox.get(second)]).toEqual([null, null]);
  });

  it("marks a row whose draft cannot be read failed, and goes on", async () => {
    const outbox = startService();
    await db.outbox.enqueue({ accountId: "a1", draft: "not a draft" });
    await outbox.enqueue("a1", draft("fine"));
    await outbox.start();
    await settle();
    expect(sentSubjects()).toEqual(["fine"]);
    expect(await rows()).toEqual([
      expect.objectContaining({
        status: "failed_hard",
        lastError: expect.stringContaining("holds no draft"),
      }),
    ]);
  });
});

describe("deadline", () => {
  it("times a silent send out after 120 s, tries the next row at once, and never sends the first again once it lands late", async () => {
    let land: () => void = () => undefined;
    const landed = new Promise<void>((done) => (land = done));
    adapter.script("sendEmail", { until: landed });
    const outbox = startService();
    const slow = await outbox.enqueue("a1", draft("slow"));
    await outbox.enqueue("a1", draft("next"));
    await outbox.start();
    await vi.waitFor(() => expect(sentSubjects()).toEqual(["slow"]));
    clock.advance(120_000);
    await settle();
    expect(await db.outbox.get(slow)).toMatchObject({
      status: "pending",
      lastError: "Send timed out after 120000ms (no response from the mail server)",
    });
    expect(sentSubjects()).toEqual(["slow", "next"]);
    // Its retry comes due while the first send is still out: the row waits for it.
    clock.advance(60_000);
    await settle();
    expect(sentSubjects()).toEqual(["slow", "next"]);
    land();
    await settle();
    expect(sentSubjects()).toEqual(["slow", "next"]);
    expect(await db.outbox.get(slow)).toBeNull();
  });
});

describe("scheduling and the network", () => {
  it("sends a row scheduled ten minutes ahead on the first tick after its time, not on its own event", async () => {
    const outbox = startService();
    await outbox.start();
    await outbox.enqueue("a1", draft("later"), new Date(clock.now() + 600_000));
    await settle();
    expect(sentSubjects()).toEqual([]);
    clock.advance(599_999);
    await settle();
    expect(sentSubjects()).toEqual([]);
    clock.advance(30_000);
    await settle();
    expect(sentSubjects()).toEqual(["later"]);
  });

  it("spends no attempt offline and sends when the network returns", async () => {
    power.isOnline = () => false;
    const outbox = startService();
    const id = await outbox.enqueue("a1", draft("offline"));
    await outbox.start();
    await settle();
    expect(sentSubjects()).toEqual([]);
    expect(await db.outbox.get(id)).toMatchObject({ status: "pending", attempts: 0 });
    power.isOnline = () => true;
    power.fire("online", {});
    await settle();
    expect(sentSubjects()).toEqual(["offline"]);
  });

  it("parks a row whose send failed offline and retries it from the fallback timer", async () => {
    adapter.script("sendEmail", { error: new AdapterError("offline", "network is down") });
    const outbox = startService();
    const id = await outbox.enqueue("a1", draft("dropped"));
    await outbox.start();
    await settle();
    expect(await db.outbox.get(id)).toMatchObject({
      status: "pending",
      attempts: 1,
      lastError: "network is down",
    });
    clock.advance(600_000);
    await settle();
    expect(sentSubjects()).toEqual(["dropped", "dropped"]);
    expect(await db.outbox.get(id)).toBeNull();
  });

  it("leaves an account without an adapter queued", async () => {
    await addAccount(db, "locked");
    const outbox = startService();
    const id = await outbox.enqueue("locked", draft("waits"));
    await outbox.start();
    await settle();
    expect(await db.outbox.get(id)).toMatchObject({ status: "pending", attempts: 0 });
  });
});

describe("secure send", () => {
  // The transforms here stand in for the upload, so the client is never called.
  const idleClient = { upload: () => Promise.reject(new Error("not called")) };

  it("keeps the password out of the row, in the secret storage, and drops it once sent", async () => {
    const secrets = new InMemorySecretStorage();
    const transform = vi.fn(async (sent: DraftEmail) => ({
      ...sent,
      secureSend: undefined,
      bodyText: "Open the link",
    }));
    const outbox = startService({
      secrets,
      secureSend: { getClient: () => idleClient, resolveSenderName: () => "Ann", transform },
    });
    const id = await outbox.enqueue(
      "a1",
      draft("secret", {
        messageId: "<s1@corvanta.app>",
        secureSend: { password: "hunter2-very-secret", hint: "our dog" },
      }),
    );
    const raw = await db.driver.query<{ draft_json: string }>("SELECT draft_json FROM outbox WHERE id = ?", [
      id,
    ]);
    expect(raw[0]?.draft_json).not.toContain("hunter2-very-secret");
    expect(raw[0]?.draft_json).toContain("our dog");
    expect(await secrets.get("corvanta:outbox-secure-send:<s1@corvanta.app>")).toBe("hunter2-very-secret");

    await outbox.start();
    await settle();
    expect(transform.mock.calls[0]?.[0].secureSend).toEqual({
      password: "hunter2-very-secret",
      hint: "our dog",
    });
    expect(adapter.callsOf("sendEmail").map(([sent]) => sent.bodyText)).toEqual(["Open the link"]);
    expect(await secrets.get("corvanta:outbox-secure-send:<s1@corvanta.app>")).toBeNull();
  });

  it.each([
    [
      "the password is missing",
      { secureSendIntended: true } as Partial<DraftEmail>,
      true,
      "no encrypted payload is present",
    ],
    [
      "no transform is registered",
      { secureSend: { password: "pw" } },
      false,
      "no SecureSendOutboxDeps are registered",
    ],
  ])("never sends the plaintext when %s", async (_case, more, withTransform, refusal) => {
    const outbox = startService({
      secrets: new InMemorySecretStorage(),
      ...(withTransform && {
        secureSend: {
          getClient: () => idleClient,
          resolveSenderName: () => "",
          transform: async (d: DraftEmail) => d,
        },
      }),
    });
    const id = await outbox.enqueue("a1", draft("private", more));
    await outbox.start();
    await settle();
    expect(adapter.callsOf("sendEmail")).toEqual([]);
    expect(await db.outbox.get(id)).toMatchObject({
      status: "pending",
      lastError: expect.stringContaining(refusal),
    });
  });
});
