import { afterEach, describe, expect, it, vi } from "vitest";

import { AdapterError } from "../adapters/adapterError";
import { supports } from "../adapters/emailAdapter";
import { describeEmailAdapterContract } from "./emailAdapterContract";
import { FakeEmailAdapter } from "./fakeEmailAdapter";

describeEmailAdapterContract({
  name: "in-memory fake",
  async open(seed) {
    const adapter = new FakeEmailAdapter({ accountId: "acc", accountEmail: "me@contract.test" });
    adapter.server.seed(seed);
    return { adapter, accountId: "acc", accountEmail: "me@contract.test" };
  },
});

describeEmailAdapterContract({
  name: "in-memory fake without optional operations",
  async open(seed) {
    const adapter = new FakeEmailAdapter({
      accountId: "acc",
      without: ["listMessagesPage", "getEnvelopesByIds", "modifyMailboxMemberships", "findSentByMessageId"],
    });
    adapter.server.seed(seed);
    return { adapter, accountId: "acc", accountEmail: "me@example.com" };
  },
});

const seed = (subject: string, day: number) => ({
  messageId: `<${subject}@example.com>`,
  subject,
  from: { email: "x@example.com" },
  to: [],
  receivedAt: new Date(Date.UTC(2024, 0, day)),
  text: subject,
});

function defined<T>(value: T | undefined): T {
  if (value === undefined) throw new Error("missing");
  return value;
}

function fakeWith(...subjects: string[]) {
  const fake = new FakeEmailAdapter();
  fake.server.seed(subjects.map((subject, i) => seed(subject, i + 1)));
  return fake;
}

describe("FakeEmailAdapter", () => {
  afterEach(() => vi.useRealTimers());

  it("records every call with its arguments", async () => {
    const fake = fakeWith("a");
    await fake.markAsRead(["email-9"]);
    fake.isConnected();
    expect(fake.calls.map((call) => call.operation)).toEqual(["markAsRead", "isConnected"]);
    expect(fake.callsOf("markAsRead")).toEqual([[["email-9"]]]);
  });

  it("answers scripted steps once each, in order, then behaves normally", async () => {
    const fake = fakeWith("a");
    const gone = new AdapterError("gone", "deleted");
    fake.script("getMailboxes", { result: [] }, { error: gone });
    expect(await fake.getMailboxes()).toEqual([]);
    await expect(fake.getMailboxes()).rejects.toBe(gone);
    expect((await fake.getMailboxes()).length).toBeGreaterThan(0);
  });

  it("keeps a standing answer until it is cleared", async () => {
    const fake = fakeWith("a");
    fake.scriptAlways("getIdentities", { error: new AdapterError("auth", "expired") });
    await expect(fake.getIdentities()).rejects.toMatchObject({ category: "auth" });
    await expect(fake.getIdentities()).rejects.toMatchObject({ category: "auth" });
    fake.scriptAlways("getIdentities", null);
    expect(await fake.getIdentities()).toHaveLength(1);
  });

  it("lets a scripted run see the arguments", async () => {
    const fake = fakeWith("a");
    fake.script("findSentByMessageId", { run: (id) => id === "<x@y>" });
    expect(await fake.findSentByMessageId("<x@y>")).toBe(true);
  });

  it("waits for a delay before answering", async () => {
    vi.useFakeTimers();
    const fake = fakeWith("a");
    fake.script("getChanges", { delayMs: 1000, error: new AdapterError("transient", "blip") });
    const outcome = fake.getChanges({ cursor: null, lastSyncedAt: null }).catch((err: unknown) => err);
    let settled = false;
    void outcome.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toMatchObject({ category: "transient" });
  });

  it("holds a call until its gate opens, letting a test order concurrent calls", async () => {
    const fake = fakeWith("a");
    let open: () => void = () => {};
    fake.script("markAsRead", { until: new Promise<void>((resolve) => (open = resolve)) });
    const id = defined((await fake.listMessages(fake.server.mailboxIdOf("inbox")))[0]).id;
    const held = fake.markAsRead([id]);
    await Promise.resolve();
    expect((await fake.getEmail(id)).isRead).toBe(false);
    open();
    await held;
    expect((await fake.getEmail(id)).isRead).toBe(true);
  });

  it("lacks the optional operations it was built without", () => {
    const fake = new FakeEmailAdapter({ without: ["listFolderIdsPage"] });
    expect(supports(fake, "listFolderIdsPage")).toBe(false);
    expect(supports(fake, "getFolderIdChanges")).toBe(true);
  });

  it("nets a delta: created then removed shows only as removed", async () => {
    const fake = fakeWith("a");
    const { newState } = await fake.getChanges({ cursor: null, lastSyncedAt: null });
    fake.server.seed([seed("b", 9)]);
    const created = defined((await fake.listMessages(fake.server.mailboxIdOf("inbox"), { limit: 1 }))[0]);
    await fake.permanentlyDelete([created.id]);
    const changes = await fake.getChanges(newState);
    expect(changes).toMatchObject({ added: [], updated: [], removedIds: [created.id] });
  });

  it("asks for a resync when its history no longer reaches the cursor", async () => {
    const fake = fakeWith("a");
    const { newState } = await fake.getChanges({ cursor: null, lastSyncedAt: null });
    fake.server.seed([seed("b", 9)]);
    fake.server.forgetHistory();
    fake.server.seed([seed("c", 10)]);
    expect(await fake.getChanges(newState)).toMatchObject({ requiresResync: true, added: [] });
  });

  it("reports folder id changes, a move within the folder being no change", async () => {
    const fake = fakeWith("a", "b");
    const inbox = fake.server.mailboxIdOf("inbox");
    const { queryState, ids } = await fake.listFolderIdsPage(inbox, { pageToken: null, limit: 10 });
    expect(ids.map((entry) => entry.emailId)).toHaveLength(2);
    const [newest, oldest] = ids.map((entry) => entry.emailId) as [string, string];
    await fake.trash([newest]);
    await fake.markAsRead([oldest]);
    fake.server.seed([seed("c", 9)]);
    const changes = await fake.getFolderIdChanges(inbox, queryState);
    expect(changes.removed).toEqual([newest]);
    expect(changes.added.map((entry) => entry.emailId)).toHaveLength(1);
    expect(changes.requiresRestart).toBe(false);
  });

  it("replaces a saved draft instead of editing it, and sends with the stamped Message-ID", async () => {
    const fake = new FakeEmailAdapter();
    const draft = {
      accountId: "account-1",
      to: [{ email: "x@example.com" }],
      cc: [],
      bcc: [],
      subject: "Hi",
      bodyText: "b",
      bodyHtml: "",
      attachments: [],
      messageId: "<stamp@example.com>",
    };
    const first = await fake.saveDraft(draft);
    const second = await fake.saveDraft(first);
    expect(second.providerDraftId).not.toBe(first.providerDraftId);
    expect(fake.server.inMailbox(fake.server.mailboxIdOf("drafts"))).toHaveLength(1);
    const sent = await fake.sendEmail(second);
    expect(sent.messageId).toBe("<stamp@example.com>");
    expect(fake.server.inMailbox(fake.server.mailboxIdOf("drafts"))).toHaveLength(0);
  });
});
