// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { hookMounter, untilHolds } from "../testing/renderWithStore";
import {
  formatFailedActionSummary,
  formatFailedOutboxSummary,
  summarizeFailureCounts,
} from "./failureBannerText";
import { useFailedActions } from "./useFailedActions";
import { useOutboxRows } from "./useOutboxRows";

describe("failure banner texts", () => {
  it.each([
    ["mark_read", { emailIds: ["1"], read: true }, "Mark 1 email as read (Work)"],
    ["mark_read", { emailIds: ["1", "2"], read: false }, "Mark 2 emails as unread (Work)"],
    ["set_starred", { emailIds: ["1"], starred: true }, "Star 1 email (Work)"],
    ["set_starred", { emailIds: ["1", "2", "3"], starred: false }, "Unstar 3 emails (Work)"],
    ["archive", { emailIds: ["1", "2"] }, "Archive 2 emails (Work)"],
    ["trash", { emailIds: ["1"] }, "Move 1 email to trash (Work)"],
    ["move_to_mailbox", { emailIds: ["1"], mailboxId: "m" }, "Move 1 email to folder (Work)"],
    ["modify_memberships", { emailIds: ["1", "2"] }, "Edit labels on 2 emails (Work)"],
    ["permanent_delete", { emailIds: [] }, "Permanently delete 0 emails (Work)"],
    ["archive", null, "Archive 0 emails (Work)"],
    ["snooze", { emailIds: ["1"] }, "snooze (Work)"],
  ])("%s %j", (op, payload, text) => {
    expect(formatFailedActionSummary({ op, payload }, "Work")).toBe(text);
  });

  it.each([
    [[], "Send message (Work)"],
    [[{ email: " ada@example.org " }, { email: "  " }], "Send to ada@example.org (Work)"],
    [[{ email: "a@x.org" }, { email: "b@x.org" }], "Send to a@x.org, b@x.org (Work)"],
    [
      [{ email: "a@x.org" }, { email: "b@x.org" }, { email: "c@x.org" }, { email: "d@x.org" }],
      "Send to a@x.org, b@x.org, +2 more (Work)",
    ],
  ])("outbox to %j", (to, text) => {
    expect(formatFailedOutboxSummary({ draft: { to } }, "Work")).toBe(text);
  });

  it.each([
    [0, 0, ""],
    [2, 0, "2 actions couldn\u2019t complete"],
    [1, 0, "1 action couldn\u2019t complete"],
    [0, 1, "1 message failed to send"],
    [0, 3, "3 messages failed to send"],
    [1, 1, "2 failures"],
  ])("summarizeFailureCounts(%i, %i)", (actions, outbox, line) => {
    expect(summarizeFailureCounts(actions, outbox)).toBe(line);
  });
});

let host: HostHarness;
let db: Database;
const hooks = hookMounter(() => db);
const render = hooks.render;
const until = untilHolds;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  await addAccount(db, "a1");
  await addAccount(db, "a2");
});
afterEach(() => {
  hooks.unmountAll();
  resetDatabase();
});

describe("useFailedActions", () => {
  it("lists every account's failed actions and sends, and retry puts them back with a full window", async () => {
    const failed = await db.pendingActions.enqueue({
      accountId: "a2",
      op: "archive",
      payload: { emailIds: ["x"] },
    });
    await db.pendingActions.markFailedHard(failed, "gone");
    await db.pendingActions.enqueue({ accountId: "a1", op: "trash", payload: { emailIds: ["y"] } });
    const send = await db.outbox.enqueue({ accountId: "a1", draft: { to: [] } });
    await db.outbox.markFailedHard(send, "rejected");
    const hook = render(useFailedActions);
    await until(() => hook.current().failedActions.length === 1 && hook.current().failedOutbox.length === 1);
    expect(hook.current().failedActions[0]).toMatchObject({
      id: failed,
      accountId: "a2",
      payload: { emailIds: ["x"] },
    });

    await act(() => hook.current().retry());
    await until(() => hook.current().failedActions.length === 0 && hook.current().failedOutbox.length === 0);
    expect(await db.pendingActions.get(failed)).toMatchObject({ status: "pending", attempts: 0 });
    expect((await db.outbox.get(send))?.status).toBe("pending");
  });

  it("dismissing a failed action releases the actions waiting on it instead of deleting them", async () => {
    const failed = await db.pendingActions.enqueue({
      accountId: "a1",
      op: "archive",
      payload: { emailIds: ["x"] },
    });
    await db.pendingActions.markFailedHard(failed, "gone");
    const waiting = await db.pendingActions.enqueue({
      accountId: "a1",
      op: "mark_read",
      payload: { emailIds: ["x"], read: true },
      status: "blocked",
      blockedByActionId: failed,
    });
    const hook = render(useFailedActions);
    await until(() => hook.current().failedActions.length === 1);
    await act(() => hook.current().dismiss());
    await until(() => hook.current().failedActions.length === 0);
    expect(await db.pendingActions.get(failed)).toBeNull();
    expect(await db.pendingActions.get(waiting)).toMatchObject({
      status: "pending",
      blockedByActionId: null,
    });
  });
});

describe("useOutboxRows", () => {
  it("lists waiting, scheduled, sending and failed messages of every account in enqueue order", async () => {
    const first = await db.outbox.enqueue({ accountId: "a2", draft: {} });
    const later = await db.outbox.enqueue({
      accountId: "a1",
      draft: {},
      scheduledSendAt: Date.now() + 60_000,
    });
    const sending = await db.outbox.enqueue({ accountId: "a1", draft: {} });
    await db.outbox.markSending(sending);
    const failed = await db.outbox.enqueue({ accountId: "a2", draft: {} });
    await db.outbox.markFailedHard(failed, "no");
    const hook = render(useOutboxRows);
    await until(() => hook.current().length === 4);
    expect(hook.current().map((row) => row.id)).toEqual([first, later, sending, failed]);
    await db.outbox.delete(first);
    await until(() => hook.current().length === 3);
  });
});
