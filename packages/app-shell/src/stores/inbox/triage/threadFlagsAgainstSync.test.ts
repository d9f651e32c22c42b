import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { ThreadFlag } from "@corvanta/core/models/email";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import type { Database } from "@corvanta/database/database";
import { openSyncTestBed, seedInbox, type SyncTestBed } from "@corvanta/database/testing/syncTestBed";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { inboxStoreInitialState, useInboxStore } from "../../inboxStore";

let host: HostHarness;
let bed: SyncTestBed;
/** Runs once, when the engine next reads a message from the store. */
let onEngineRead: (() => Promise<void>) | null = null;

const store = () => useInboxStore.getState();
const THREAD = { accountId: "a1", threadId: "thread-m1" };

/** The store as the engine sees it, with a hook on its reads of one message. */
function withReadHook(db: Database): Database {
  const emails = new Proxy(db.emails, {
    get(target, key, receiver) {
      const value: unknown = Reflect.get(target, key, receiver);
      if (key !== "get" || typeof value !== "function") return value;
      return async (...args: unknown[]) => {
        const row: unknown = await value.apply(target, args);
        const hook = onEngineRead;
        onEngineRead = null;
        await hook?.();
        return row;
      };
    },
  });
  return new Proxy(db, { get: (target, key) => (key === "emails" ? emails : Reflect.get(target, key)) });
}

const setFlag = (flag: ThreadFlag, value: boolean) => {
  const refs = [THREAD];
  if (flag === "replyLater") return value ? store().flagReplyLater(refs) : store().clearReplyLater(refs);
  return value ? store().flagPinned(refs) : store().clearPinned(refs);
};

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  bed = await openSyncTestBed(host, { storeOf: withReadHook });
  registerDatabase(bed.db);
  seedInbox(bed.adapter, 1);
  await bed.engine.bootstrapFirstPage("a1");
  await bed.engine.pullChanges("a1");
});
afterEach(() => {
  onEngineRead = null;
  bed.close();
  resetDatabase();
});

const flags = async () => {
  const row = await bed.db.emails.get("a1", "m1");
  return { replyLater: row?.replyLater, pinned: row?.pinned, isRead: row?.isRead };
};

describe("thread flags changed here, and the server's older view of them", () => {
  it.each([
    ["a delta", () => bed.engine.pullChanges("a1")],
    ["the first page", () => bed.engine.bootstrapFirstPage("a1")],
  ])("keep their change against %s fetched before the server had it", async (_via, fetch) => {
    await setFlag("replyLater", true);
    await setFlag("pinned", true);
    // The server still has neither flag; something else changed since.
    bed.adapter.server.update("m1", () => ({ isRead: true }));
    await fetch();
    expect(bed.engine.getStatus("a1")).toMatchObject({ lastError: null });
    expect(await flags()).toEqual({ replyLater: true, pinned: true, isRead: true });
  });

  it.each<[ThreadFlag, boolean]>([
    ["replyLater", true],
    ["replyLater", false],
    ["pinned", true],
    ["pinned", false],
  ])("keep %s changed to %s and back while a delta is being stored", async (flag, first) => {
    // The first change reaches the server, whose delta then brings that change back.
    await setFlag(flag, first);
    bed.adapter.server.update("m1", () => ({ [flag]: first, isRead: true }));

    // The second change comes just after the sync read the row it keeps the flag from.
    let second: Promise<void> | null = null;
    onEngineRead = async () => {
      let settled = false;
      second = setFlag(flag, !first).finally(() => (settled = true));
      // The host answers in order: a few round trips let a change that need not wait finish.
      for (let trip = 0; trip < 20 && !settled; trip++) await bed.db.emails.get("a1", "m1");
    };
    await bed.engine.pullChanges("a1");
    expect(bed.engine.getStatus("a1")).toMatchObject({ lastError: null });
    expect(second).not.toBeNull();
    await second;

    const row = await flags();
    expect(row[flag]).toBe(!first);
    // The rest of the delta is stored.
    expect(row.isRead).toBe(true);
  });
});
