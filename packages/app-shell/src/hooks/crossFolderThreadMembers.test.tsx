// @vitest-environment jsdom
import { act, useSyncExternalStore } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Email } from "@corvanta/core/models/email";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { renderHookOver, type RenderedHook } from "../testing/renderWithStore";
import { emailRowToEmail } from "./mailRows";
import { useCrossFolderThreadMembers } from "./useCrossFolderThreadMembers";

let host: HostHarness;
let db: Database;
let hook: RenderedHook<readonly Email[]> | null = null;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  await addAccount(db, "a1");
});
afterEach(() => {
  hook?.unmount();
  hook = null;
  resetDatabase();
  vi.restoreAllMocks();
});

/** The list's anchor messages, changed by the test as a list's pages would change them. */
function anchorHolder(initial: readonly Email[]) {
  let anchors = initial;
  const listeners = new Set<() => void>();
  return {
    set(next: readonly Email[]) {
      anchors = next;
      for (const listener of listeners) listener();
    },
    use: () =>
      useSyncExternalStore(
        (listener) => {
          listeners.add(listener);
          return () => listeners.delete(listener);
        },
        () => anchors,
      ),
  };
}

/** Threads t0…t5, each with an inbox copy (the anchor) and two members stored elsewhere. */
async function seedThreads(): Promise<Email[]> {
  const rows = Array.from({ length: 6 }, (_, t) =>
    ["in", "x", "y"].map((part, n) =>
      emailRow(`${part}${t}`, { threadId: `t${t}`, receivedAt: 1_000 * t + n }),
    ),
  ).flat();
  await db.emails.insertMany(rows);
  return rows.filter((row) => row.id.startsWith("in")).map(emailRowToEmail);
}

const idsOf = (emails: readonly Email[]) => emails.map((email) => email.id).sort();
const membersOf = (threads: number[]) =>
  idsOf(threads.flatMap((t) => ["in", "x", "y"].map((p) => ({ id: `${p}${t}` }) as Email)));

const current = () => hook?.current() ?? [];

describe("useCrossFolderThreadMembers", () => {
  it("reads only the threads a further page adds, keeping the members read so far meanwhile", async () => {
    const anchors = await seedThreads();
    const reads = vi.spyOn(db.emails, "listByThreads");
    const holder = anchorHolder(anchors.slice(0, 2));
    hook = renderHookOver(db, () => useCrossFolderThreadMembers(holder.use()));
    await vi.waitFor(() => expect(idsOf(current())).toEqual(membersOf([0, 1])));

    const seen: string[][] = [];
    act(() => holder.set(anchors.slice(0, 4)));
    await vi.waitFor(() => {
      seen.push(idsOf(current()));
      expect(seen.at(-1)).toEqual(membersOf([0, 1, 2, 3]));
    });
    expect(seen.filter((ids) => !membersOf([0, 1]).every((id) => ids.includes(id)))).toEqual([]);
    expect(reads.mock.calls.map(([, threads]) => [...threads].sort())).toEqual([
      ["t0", "t1"],
      ["t2", "t3"],
    ]);
  });

  it.each([
    {
      write: "a flag change to one member",
      run: () => db.emails.updateFlags("a1", "x1", { isRead: true, isStarred: true }),
      reread: ["t1"],
      check: () => expect(current().find((m) => m.id === "x1")?.isStarred).toBe(true),
    },
    {
      write: "a message joining a shown thread from another folder",
      run: () => db.emails.insertMany([emailRow("z2", { threadId: "t2", receivedAt: 2_500 })]),
      reread: ["t2"],
      check: () => expect(current().some((m) => m.id === "z2")).toBe(true),
    },
    {
      write: "a message of a thread the list does not show",
      run: () => db.emails.insertMany([emailRow("z5", { threadId: "t5", receivedAt: 5_500 })]),
      reread: [],
      check: () => expect(current().some((m) => m.id === "z5")).toBe(false),
    },
    {
      // The flag change after them shows the folder writes were heard and read nothing.
      write: "folder and membership writes, then a flag change",
      run: async () => {
        await db.mailboxes.upsertMany([mailboxRow("archive", { unreadCount: 3 })]);
        await db.emailMailboxes.setMembershipsBatch("a1", [{ emailId: "x0", mailboxIds: ["archive"] }]);
        await db.emails.updateFlags("a1", "x1", { isRead: true, isStarred: true });
      },
      reread: ["t1"],
      check: () => expect(current().find((m) => m.id === "x1")?.isStarred).toBe(true),
    },
    {
      write: "a folder walk's page of the lists' index, then a flag change",
      run: async () => {
        await db.mailboxes.upsertMany([mailboxRow("archive")]);
        await db.folderIdIndex.upsertPage("a1", "archive", [{ emailId: "x0", sortReceivedAt: 1 }], 1);
        await db.emails.updateFlags("a1", "x1", { isRead: true, isStarred: true });
      },
      reread: ["t1"],
      check: () => expect(current().find((m) => m.id === "x1")?.isStarred).toBe(true),
    },
    {
      write: "a write that names no messages",
      run: async () => db.events.emit({ kind: "emails", accountId: "a1" }),
      reread: ["t0", "t1", "t2"],
      check: () => undefined,
    },
  ])("after $write, reads only the threads it touched afresh", async ({ run, reread, check }) => {
    const anchors = await seedThreads();
    const holder = anchorHolder(anchors.slice(0, 3));
    hook = renderHookOver(db, () => useCrossFolderThreadMembers(holder.use()));
    await vi.waitFor(() => expect(idsOf(current())).toEqual(membersOf([0, 1, 2])));
    const untouched = current().find((m) => m.id === "y0");
    const reads = vi.spyOn(db.emails, "listByThreads");
    await run();
    await vi.waitFor(() => {
      check();
      expect(reads.mock.calls.flatMap(([, threads]) => threads).sort()).toEqual(reread);
    });
    // Members of threads no write touched keep their objects, so their rows need no new render.
    if (reread.length < 3) expect(current().find((m) => m.id === "y0")).toBe(untouched);
    expect(idsOf(current()).filter((id) => !id.startsWith("z"))).toEqual(membersOf([0, 1, 2]));
  });

  it("holds only the shown threads' members once the list loses a thread, reading only the one it gains", async () => {
    const anchors = await seedThreads();
    const holder = anchorHolder(anchors.slice(0, 3));
    hook = renderHookOver(db, () => useCrossFolderThreadMembers(holder.use()));
    await vi.waitFor(() => expect(idsOf(current())).toEqual(membersOf([0, 1, 2])));
    const kept = current().find((m) => m.id === "y2");
    const reads = vi.spyOn(db.emails, "listByThreads");
    act(() => holder.set([anchors[0], anchors[2], anchors[3]] as Email[]));
    await vi.waitFor(() => expect(idsOf(current())).toEqual(membersOf([0, 2, 3])));
    expect(reads.mock.calls.map(([, threads]) => threads)).toEqual([["t3"]]);
    expect(current().find((m) => m.id === "y2")).toBe(kept);
  });

  it("reads a long list's threads a few hundred at a time", async () => {
    const rows = Array.from({ length: 450 }, (_, t) =>
      emailRow(`m${t}`, { threadId: `t${t}`, receivedAt: t }),
    );
    await db.emails.insertMany(rows);
    const reads = vi.spyOn(db.emails, "listByThreads");
    const holder = anchorHolder(rows.map(emailRowToEmail));
    hook = renderHookOver(db, () => useCrossFolderThreadMembers(holder.use()));
    await vi.waitFor(() => expect(current()).toHaveLength(450));
    expect(reads.mock.calls.map(([, threads]) => threads.length)).toEqual([200, 200, 50]);
  });
});
