import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { DraftEmail } from "@corvanta/core/models/draft";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { addAccount, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { ToastInput } from "../stores/inbox/uiTypes";
import { initOutboxServiceShared, type OutboxWiring } from "./initOutboxService";
import {
  drainOutboxForAccount,
  enqueueOutboxSend,
  getOutboxService,
  hasOutboxService,
} from "./outboxRegistry";

let host: HostHarness;
let db: Awaited<ReturnType<typeof openTestMailStore>>["db"];

beforeAll(async () => {
  host = new HostHarness();
  ({ db } = await openTestMailStore(host));
  await addAccount(db, "a1");
  await db.driver.exec("UPDATE accounts SET display_name = 'Ann Example' WHERE id = 'a1'");
});

afterAll(async () => {
  if (hasOutboxService()) getOutboxService().stop();
  await db?.driver.close();
  await host?.close();
});

const draft = (subject: string, more: Partial<DraftEmail> = {}): DraftEmail => ({
  accountId: "a1",
  to: [{ email: "bob@example.net" }],
  cc: [],
  bcc: [],
  subject,
  bodyText: "hi",
  bodyHtml: "",
  attachments: [],
  ...more,
});

describe("the page's outbox service", () => {
  const adapter = new FakeEmailAdapter({ accountId: "a1" });
  const clock = new ManualClock();
  const toasts: ToastInput[] = [];
  const archive = vi.fn(async () => undefined);
  const wiring = (surface: OutboxWiring["surface"]): OutboxWiring => ({
    db,
    resolveAdapter: (accountId) => (accountId === "a1" ? adapter : null),
    pushToast: (toast) => void toasts.push(toast),
    clock,
    surface,
    autoArchive: {
      settings: () => ({ autoArchiveAfterReply: true, autoArchiveAfterForward: false }),
      archive,
      inboxOf: () => "INBOX",
      moveToMailbox: async () => undefined,
      isForeground: () => true,
      pushToast: (toast) => void toasts.push(toast),
    },
  });

  it("is neither built nor started by the calendar popover, so queueing there fails loudly", async () => {
    expect(await initOutboxServiceShared(wiring("popover"))).toBeNull();
    expect(hasOutboxService()).toBe(false);
    await expect(enqueueOutboxSend("a1", draft("lost?"))).rejects.toThrow(
      "[app-shell] OutboxService not registered — cannot enqueue outgoing mail",
    );
    await expect(drainOutboxForAccount("a1")).resolves.toBeUndefined();
    expect(() => getOutboxService()).toThrow(
      "[app-shell] OutboxService not registered — call registerOutboxService() in bootstrap",
    );
  });

  it("is built once in the main window, archives after a reply, and tells once of a message that failed for good", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const service = await initOutboxServiceShared(wiring("main"));
    expect(await initOutboxServiceShared(wiring("main"))).toBe(service);

    await enqueueOutboxSend(
      "a1",
      draft("Re: plans", { archiveSource: { emailId: "INBOX\u00003", kind: "reply" } }),
    );
    await vi.waitFor(() => expect(adapter.callsOf("sendEmail")).toHaveLength(1));
    await vi.waitFor(() => expect(archive).toHaveBeenCalledWith("a1", "INBOX\u00003"));
    expect(toasts.map((toast) => toast.message)).toEqual(["Archived"]);

    adapter.scriptAlways("sendEmail", { error: new AdapterError("permanent", "550 mailbox unavailable") });
    await enqueueOutboxSend("a1", draft("doomed"));
    for (const wait of [0, 60_000, 120_000, 240_000, 300_000]) {
      clock.advance(wait);
      await vi.waitFor(() => expect(adapter.callsOf("sendEmail").length).toBeGreaterThan(1));
      await drainOutboxForAccount("a1");
    }
    await vi.waitFor(() => expect(toasts).toHaveLength(2));
    expect(adapter.callsOf("sendEmail")).toHaveLength(6);
    expect(toasts[1]).toEqual({
      kind: "error",
      message:
        "A message from Ann Example couldn't be sent. It's waiting in your Outbox — open it to see the error and try again.",
      durationMs: 12_000,
      dedupeKey: "outbox-send-failed-hard",
    });
  });
});
