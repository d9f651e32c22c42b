import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useInboxStore, type InboxState } from "../inboxStore";
import { registerWindowFillPort, type RetentionAccount, type WindowFillJob } from "./offlineWindowFill";

const initial = useInboxStore.getState();
const store = () => useInboxStore.getState();

beforeEach(() => useInboxStore.setState(initial, true));
afterEach(() => registerWindowFillPort(null));

describe("settings setters", () => {
  it.each<[string, (s: InboxState) => void, Partial<InboxState>]>([
    [
      "allow-contacts turns automatic images off",
      (s) => s.setRemoteContentMode("allow-contacts"),
      { remoteContentMode: "allow-contacts", autoLoadRemoteImages: false },
    ],
    [
      "allow-all turns automatic images on",
      (s) => s.setRemoteContentMode("allow-all"),
      { autoLoadRemoteImages: true },
    ],
    [
      "automatic images on means allow-all",
      (s) => s.setAutoLoadRemoteImages(true),
      { remoteContentMode: "allow-all" },
    ],
    [
      "automatic images off means block",
      (s) => {
        s.setRemoteContentMode("allow-contacts");
        s.setAutoLoadRemoteImages(false);
      },
      { remoteContentMode: "block" },
    ],
    [
      "an 80-character inbox name is cut to 60",
      (s) => s.setUnifiedInboxName(` ${"x".repeat(80)} `),
      { unifiedInboxName: "x".repeat(60) },
    ],
    [
      "a blank inbox name clears it",
      (s) => {
        s.setUnifiedInboxName("Mine");
        s.setUnifiedInboxName("   ");
      },
      { unifiedInboxName: undefined },
    ],
    [
      "mark-read seconds round and clamp high",
      (s) => s.setAutoMarkReadSeconds(75.4),
      { autoMarkReadSeconds: 60 },
    ],
    ["mark-read seconds clamp low", (s) => s.setAutoMarkReadSeconds(-3), { autoMarkReadSeconds: 0 }],
    [
      "reminder minutes clamp to a day",
      (s) => s.setEventReminderDefaultMinutes(5000),
      { eventReminderDefaultMinutes: 1440 },
    ],
    [
      "a non-finite reminder becomes 10",
      (s) => {
        s.setEventReminderDefaultMinutes(30);
        s.setEventReminderDefaultMinutes(Number.NaN);
      },
      { eventReminderDefaultMinutes: 10 },
    ],
    [
      "reminder minutes round",
      (s) => s.setEventReminderDefaultMinutes(14.6),
      { eventReminderDefaultMinutes: 15 },
    ],
    [
      "the left short slot copies to the older field",
      (s) => s.setSwipeConfig("leftShort", "snooze"),
      {
        swipeLeftAction: "snooze",
        swipeConfig: { rightShort: "archive", rightLong: "none", leftShort: "snooze", leftLong: "none" },
      },
    ],
    [
      "the older right field copies to the short slot",
      (s) => s.setSwipeRightAction("star"),
      {
        swipeRightAction: "star",
        swipeConfig: { rightShort: "star", rightLong: "none", leftShort: "trash", leftLong: "none" },
      },
    ],
    [
      "a long slot leaves the older fields",
      (s) => s.setSwipeConfig("leftLong", "junk"),
      { swipeLeftAction: "archive", swipeRightAction: "trash" },
    ],
    [
      "a hidden calendar is keyed by account and calendar",
      (s) => s.setCalendarHidden("a1", "c1", true),
      { hiddenCalendarIds: { "a1|c1": true } },
    ],
    [
      "showing a calendar removes the key",
      (s) => {
        s.setCalendarHidden("a1", "c1", true);
        s.setCalendarHidden("a1", "c1", false);
      },
      { hiddenCalendarIds: {} },
    ],
    [
      "an empty colour removes the override",
      (s) => {
        s.setCalendarColorOverride("a", "c", "#fff");
        s.setCalendarColorOverride("a", "c", "");
      },
      { calendarColorOverrides: {} },
    ],
    [
      "a null calendar account removes the default",
      (s) => {
        s.setDefaultCalendarAccountForEmailAccount("m", "c");
        s.setDefaultCalendarAccountForEmailAccount("m", null);
      },
      { defaultCalendarAccountByEmailAccount: {} },
    ],
    [
      "a null binding disables the command",
      (s) => s.setShortcutBinding("mail.trash", null),
      { shortcutOverrides: { "mail.trash": null } },
    ],
    [
      "resetting one binding removes only it",
      (s) => {
        s.setShortcutBinding("mail.trash", null);
        s.setShortcutBinding("mail.new", [{ key: "c" }]);
        s.resetShortcutBinding("mail.trash");
      },
      { shortcutOverrides: { "mail.new": [{ key: "c" }] } },
    ],
    [
      "a preset leaves the overrides",
      (s) => {
        s.setShortcutBinding("mail.new", null);
        s.setShortcutPreset("gmail");
      },
      { shortcutPreset: "gmail", shortcutOverrides: { "mail.new": null } },
    ],
    [
      "offline off sets the preset off",
      (s) => s.setOfflineModeEnabled(false),
      { offlineModeEnabled: false, offlineRetentionPreset: "off" },
    ],
    [
      "offline on after off restores three months",
      (s) => {
        s.setOfflineModeEnabled(false);
        s.setOfflineModeEnabled(true);
      },
      { offlineModeEnabled: true, offlineRetentionPreset: "3m" },
    ],
    [
      "offline on keeps a chosen preset",
      (s) => {
        s.setOfflineRetentionPreset("1y");
        s.setOfflineModeEnabled(true);
      },
      { offlineRetentionPreset: "1y" },
    ],
    [
      "the off preset turns the switch off",
      (s) => s.setOfflineRetentionPreset("off"),
      { offlineModeEnabled: false },
    ],
  ])("%s", (_name, act, expected) => {
    act(store());
    expect(store()).toMatchObject(expected);
  });

  it("copies the seen-inbox map it is given", () => {
    const map = { a: 1 };
    store().setMailSeenInboxReceivedAtByAccount(map);
    map.a = 2;
    expect(store().mailSeenInboxReceivedAtByAccount).toEqual({ a: 1 });
  });

  it.each([
    ["calendar", "__view__calendar", (s: InboxState) => s.setShowCalendar(false)],
    ["contacts", "__view__contacts", (s: InboxState) => s.setShowContacts(false)],
  ])("hiding %s while its view is focused focuses the unified inbox", (_name, viewId, hide) => {
    store().setFocusedMailboxId(viewId, null);
    hide(store());
    expect(store()).toMatchObject({
      focusedMailboxId: "__view__all-inboxes",
      focusedAccountIdOfMailbox: null,
    });
  });

  it("hiding the calendar elsewhere keeps the focus", () => {
    store().setFocusedMailboxId("INBOX", "a1");
    store().setShowCalendar(false);
    expect(store()).toMatchObject({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "a1",
      showCalendar: false,
    });
  });
});

describe("re-filling the offline window when it widens", () => {
  const accounts: RetentionAccount[] = [
    { id: "plain", locked: false, needsReconnect: false },
    { id: "locked", locked: true, needsReconnect: false },
    { id: "reconnect", locked: false, needsReconnect: true },
    { id: "legacy-long", locked: false, needsReconnect: false, backfillWindowDays: 120 },
    { id: "override", locked: false, needsReconnect: false },
  ];
  let jobs: WindowFillJob[];

  beforeEach(() => {
    jobs = [];
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    registerWindowFillPort({
      accounts: () => accounts,
      inboxMailboxId: async (id) => `${id}-inbox`,
      enqueue: (job) => void jobs.push(job),
    });
  });
  afterEach(() => vi.useRealTimers());

  const settle = async () => {
    for (let turn = 0; turn < 5; turn++) await Promise.resolve();
  };

  it("turning offline mode back on fills each plain account's inbox to 90 days", async () => {
    store().setOfflineRetentionForAccount("override", "6m");
    store().setOfflineModeEnabled(false);
    await settle();
    jobs.length = 0;
    store().setOfflineModeEnabled(true);
    await settle();
    const cutoff = 1_700_000_000_000 - 90 * 86_400_000;
    expect(jobs).toEqual([
      {
        kind: "window_fill",
        accountId: "plain",
        mailboxId: "plain-inbox",
        pageToken: null,
        cutoffAt: cutoff,
      },
      // 30 days (off) to 180 (its own six months).
      {
        kind: "window_fill",
        accountId: "override",
        mailboxId: "override-inbox",
        pageToken: null,
        cutoffAt: 1_700_000_000_000 - 180 * 86_400_000,
      },
    ]);
  });

  it.each<[string, (s: InboxState) => void, string[]]>([
    ["a year", (s) => s.setOfflineRetentionPreset("1y"), ["plain", "legacy-long", "override"]],
    ["the same preset", (s) => s.setOfflineRetentionPreset("3m"), []],
    ["everything", (s) => s.setOfflineRetentionPreset("all"), ["plain", "legacy-long", "override"]],
    [
      "the off preset (only the older 120-day window grows)",
      (s) => s.setOfflineRetentionPreset("off"),
      ["legacy-long"],
    ],
    ["six months", (s) => s.setOfflineRetentionPreset("6m"), ["plain", "legacy-long", "override"]],
    ["one account's override", (s) => s.setOfflineRetentionForAccount("override", "all"), ["override"]],
  ])("%s widens %j", async (_name, act, expected) => {
    act(store());
    await settle();
    expect(jobs.map((job) => job.accountId)).toEqual(expected);
  });

  it("turning background download back on fills every open account's window", async () => {
    store().setBackgroundDownload(false);
    await settle();
    store().setBackgroundDownload(true);
    await settle();
    expect(jobs.map((job) => [job.accountId, job.cutoffAt])).toEqual([
      ["plain", 1_700_000_000_000 - 90 * 86_400_000],
      ["legacy-long", 1_700_000_000_000 - 90 * 86_400_000],
      ["override", 1_700_000_000_000 - 90 * 86_400_000],
    ]);
  });

  it("enqueues nothing with background download off", async () => {
    store().setBackgroundDownload(false);
    store().setOfflineRetentionPreset("all");
    await settle();
    expect(jobs).toEqual([]);
  });
});
