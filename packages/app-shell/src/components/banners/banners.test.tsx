// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { nullPowerEvents, registerPowerEvents, type PowerEvents } from "@corvanta/core/platform/powerEvents";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { useConfirmRequestStore } from "../../screens/Inbox/triage/confirmRequest";
import { resetShortcutsForTests } from "../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../stores/inboxStore";
import { ActionFailureBanner } from "./ActionFailureBanner";
import { OfflineBanner } from "./OfflineBanner";

const dom = reactRootPerTest();
const text = () => dom.container.textContent ?? "";
const button = (name: string) =>
  [...dom.container.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent === name,
  ) as HTMLButtonElement | undefined;

beforeEach(() => useInboxStore.setState(inboxStoreInitialState, true));
afterEach(() => {
  resetShortcutsForTests();
  vi.useRealTimers();
});

describe("OfflineBanner", () => {
  let emit: (kind: "online" | "offline") => void = () => undefined;
  beforeEach(() => {
    let online = true;
    const listeners = new Map<string, Set<() => void>>();
    const power: PowerEvents = {
      ...nullPowerEvents,
      isOnline: () => online,
      on: ((kind: string, listener: () => void) => {
        const set = listeners.get(kind) ?? new Set();
        set.add(listener);
        listeners.set(kind, set);
        return () => void set.delete(listener);
      }) as unknown as PowerEvents["on"],
    };
    emit = (kind) => {
      online = kind === "online";
      for (const listener of listeners.get(kind) ?? []) listener();
    };
    registerPowerEvents(power);
  });
  afterEach(() => registerPowerEvents(nullPowerEvents));

  it("ignores a 3 s drop, shows a 6 s one from 5 s on, and goes as soon as the network is back", () => {
    vi.useFakeTimers();
    act(() => dom.root.render(<OfflineBanner />));
    act(() => emit("offline"));
    act(() => vi.advanceTimersByTime(3_000));
    expect(text()).toBe("");
    act(() => emit("online"));
    act(() => vi.advanceTimersByTime(10_000));
    expect(text()).toBe("");

    act(() => emit("offline"));
    act(() => vi.advanceTimersByTime(4_999));
    expect(text()).toBe("");
    act(() => vi.advanceTimersByTime(1));
    expect(text()).toBe("No network connectionChanges will sync when you reconnect.");
    act(() => vi.advanceTimersByTime(1_000));
    act(() => emit("online"));
    expect(text()).toBe("");
  });

  it("counts the accounts whose provider is unreachable while the network is up", () => {
    vi.useFakeTimers();
    const offline = { state: "offline" as const };
    act(() => dom.root.render(<OfflineBanner />));
    act(() =>
      useInboxStore.setState({
        syncStatusByAccount: new Map([
          ["a", offline],
          ["b", offline],
        ]) as never,
      }),
    );
    act(() => vi.advanceTimersByTime(5_000));
    expect(text()).toContain("2 accounts offline");
    expect(text()).toContain("The provider is unreachable. Retrying when connectivity returns.");
  });
});

describe("ActionFailureBanner over the real mail store", () => {
  let host: HostHarness;
  let db: Database;

  async function until(check: () => boolean | Promise<boolean>): Promise<void> {
    const deadline = Date.now() + 10_000;
    while (!(await check())) {
      if (Date.now() > deadline) throw new Error(`condition never held; the banner reads "${text()}"`);
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    }
  }

  beforeAll(() => {
    host = new HostHarness();
  });
  afterAll(() => host.close());
  beforeEach(async () => {
    ({ db } = await openTestMailStore(host));
    registerDatabase(db);
    await addAccount(db, "a1");
    useInboxStore.setState({
      accounts: [{ account: { id: "a1", email: "a1@example.org", displayName: "Work" } }] as never,
    });
  });
  afterEach(() => {
    act(() => dom.root.render(null));
    resetDatabase();
  });

  it("names a failed send's first two recipients, retries it, and asks before discarding it", async () => {
    const to = ["ana@example.org", "bo@example.org", "cy@example.org"].map((email) => ({ email }));
    const send = await db.outbox.enqueue({ accountId: "a1", draft: { to } });
    await db.outbox.markFailedHard(send, "550 relay refused");
    act(() => dom.root.render(<ActionFailureBanner />));
    await until(() => text().includes("1 message failed to send"));
    act(() => button("Expand failure list")?.click());
    expect(text()).toContain("Send to ana@example.org, bo@example.org, +1 more (Work)");
    expect(text()).toContain("550 relay refused");

    act(() => button("Discard: Send to ana@example.org, bo@example.org, +1 more (Work)")?.click());
    expect(useConfirmRequestStore.getState().request?.confirmLabel).toBe("Discard");
    act(() => useConfirmRequestStore.getState().settle(false));
    expect((await db.outbox.get(send))?.status).toBe("failed_hard");

    act(() => button("Retry: Send to ana@example.org, bo@example.org, +1 more (Work)")?.click());
    await until(async () => (await db.outbox.get(send))?.status === "pending");
    await until(() => text() === "");

    await db.outbox.markFailedHard(send, "again");
    await until(() => text().includes("1 message failed to send"));
    act(() => button("Discard all")?.click());
    act(() => useConfirmRequestStore.getState().settle(true));
    await until(async () => (await db.outbox.get(send)) === null);
  });

  it("discards a failed action at once, releasing what waited on it", async () => {
    const failed = await db.pendingActions.enqueue({
      accountId: "a1",
      op: "archive",
      payload: { emailIds: ["x", "y"] },
    });
    await db.pendingActions.markFailedHard(failed, "gone");
    act(() => dom.root.render(<ActionFailureBanner />));
    await until(() => text().includes("1 action couldn\u2019t complete"));
    act(() => button("Expand failure list")?.click());
    expect(button("Collapse failure list")?.getAttribute("aria-expanded")).toBe("true");
    act(() => button("Discard: Archive 2 emails (Work)")?.click());
    expect(useConfirmRequestStore.getState().request).toBeNull();
    await until(async () => (await db.pendingActions.get(failed)) === null);
    await until(() => text() === "");
  });
});
