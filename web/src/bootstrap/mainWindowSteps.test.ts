import { getActivityBus } from "@corvanta/app-shell/startup/activityBus";
import { registerMainWindowStartupSteps } from "@corvanta/app-shell/startup/mainWindowSteps";
import { getOutboxService, hasOutboxService } from "@corvanta/app-shell/outbox/outboxRegistry";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { getActionQueue } from "@corvanta/app-shell/sync/actionQueueRegistry";
import { hasBlobStore } from "@corvanta/app-shell/sync/blobStoreRegistry";
import { stopJanitor } from "@corvanta/app-shell/sync/janitorService";
import { stopSnoozeWakeRunner } from "@corvanta/app-shell/sync/snooze";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { AccountSyncStatus, SyncState } from "@corvanta/core/sync/syncStatus";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { addAccount, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { bootstrapWeb } from "./bootstrapWeb";

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
  useInboxStore.setState(inboxStoreInitialState, true);
});
afterAll(async () => {
  if (hasOutboxService()) getOutboxService().stop();
  stopJanitor();
  stopSnoozeWakeRunner();
  await host.close();
});

const draft = {
  accountId: "a1",
  to: [{ email: "bob@example.net" }],
  cc: [],
  bcc: [],
  subject: "left from the last run",
  bodyText: "hi",
  bodyHtml: "",
  attachments: [],
};

describe("the main window's start-up", () => {
  it("starts the blob store, the queues and the janitor, which waits for an idle user and settled accounts", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const clock = new ManualClock();
    const store = await openTestMailStore(host);
    await addAccount(store.db, "a1");
    await store.db.outbox.enqueue({ accountId: "a1", draft });
    await store.db.pendingActions.enqueue({
      accountId: "a1",
      op: "set_starred",
      payload: { emailIds: ["INBOX\u00007"], starred: true },
    });
    registerMainWindowStartupSteps({ clock });

    const result = await bootstrapWeb({
      clock,
      openDatabase: async () => store.db,
      openSearchDatabase: () => Promise.reject(new Error("no search here")),
    });
    expect(result).toEqual({ kind: "no-accounts" });
    expect(hasBlobStore()).toBe(true);
    expect(hasOutboxService()).toBe(true);

    // The queued message and change wait for their account's adapter, then leave through the adapter registry.
    // The queues' first drains, started with them, find no adapter yet.
    await Promise.all([getOutboxService().drainAccount("a1"), getActionQueue().drainAccount("a1")]);
    const adapter = new FakeEmailAdapter({ accountId: "a1" });
    await useInboxStore.getState().setAdapter(storedAccount("a1"), adapter);
    await vi.waitFor(() => expect(adapter.callsOf("sendEmail")).toHaveLength(1));
    expect(adapter.callsOf("sendEmail")[0]).toEqual([expect.objectContaining({ subject: draft.subject })]);
    await vi.waitFor(() => expect(adapter.callsOf("setStarred")).toEqual([[["INBOX\u00007"], true]]));

    const sweeps = store.statementsFrom("SELECT id FROM blobs WHERE ref_count = 0 AND last_accessed_at");
    // A click just before the first sweep: the user is busy, so it is skipped.
    clock.advance(29_000);
    getActivityBus().notify();
    clock.advance(1_000);
    expect(sweeps()).toHaveLength(0);
    // Idle again, but another account is still bootstrapping its first page.
    useInboxStore.getState().setCachedSyncStatus("a2", syncStatus("bootstrapping"));
    clock.advance(1_800_000);
    expect(sweeps()).toHaveLength(0);
    useInboxStore.getState().setCachedSyncStatus("a2", syncStatus());
    clock.advance(1_800_000);
    await vi.waitFor(() => expect(sweeps()).toHaveLength(1));
  });
});

function syncStatus(state: SyncState = "idle"): AccountSyncStatus {
  return {
    state,
    pendingEnvelopes: 0,
    pendingBodies: 0,
    pendingImages: 0,
    lastSyncedAt: null,
    lastError: null,
  };
}
