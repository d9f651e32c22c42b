import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useInboxStore, type InboxState } from "../stores/inboxStore";
import { transactSettings } from "./settingsAccess";
import { resetSettingsPersistence, startSettingsPersistence } from "./settingsPersistence";
import { registerSettingsVaultBridge } from "./settingsVaultBridge";
import { VAULT_SETTINGS_KEYS } from "./snapshot";

const initial = useInboxStore.getState();
const store = () => useInboxStore.getState();

/** The settings object as JSON text, as local storage keeps it; writes can be made to fail. */
class TextStorage {
  text: string | null = null;
  writes = 0;
  failNext = 0;
  async loadSettings(): Promise<SettingsObject> {
    return this.text === null ? {} : (JSON.parse(this.text) as SettingsObject);
  }
  async saveSettings(settings: SettingsObject): Promise<void> {
    if (this.failNext > 0) {
      this.failNext--;
      throw new Error("storage full");
    }
    this.writes++;
    this.text = JSON.stringify(settings);
  }
  get stored(): SettingsObject {
    return this.text === null ? {} : (JSON.parse(this.text) as SettingsObject);
  }
}

let storage: TextStorage;

async function start(stored?: SettingsObject, restoreFocusedMailbox = true) {
  if (stored) storage.text = JSON.stringify(stored);
  await startSettingsPersistence({ restoreFocusedMailbox });
}

const settle = async () => {
  for (let turn = 0; turn < 10; turn++) await Promise.resolve();
};

beforeEach(() => {
  useInboxStore.setState(initial, true);
  storage = new TextStorage();
  registerSettingsService(storage);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(() => {
  resetSettingsPersistence();
  registerSettingsVaultBridge(null);
  vi.restoreAllMocks();
});

describe("loading the settings object", () => {
  it.each<[string, SettingsObject, Partial<InboxState>]>([
    [
      "default + light is the green palette",
      { themeMode: "light", themeVariant: "default" },
      { themeMode: "light", themeVariant: "verdant" },
    ],
    ["no variant with light is the green palette", { themeMode: "light" }, { themeVariant: "verdant" }],
    [
      "dark keeps its variant",
      { themeMode: "dark", themeVariant: "clayPaper" },
      { themeMode: "dark", themeVariant: "clayPaper" },
    ],
    [
      "an unknown variant and mode are ignored",
      { themeMode: "dim", themeVariant: "neon" },
      { themeMode: "system", themeVariant: "default" },
    ],
    [
      "automatic images alone mean allow-all",
      { autoLoadRemoteImages: true },
      { autoLoadRemoteImages: true, remoteContentMode: "allow-all" },
    ],
    [
      "a stored mode wins over the images flag",
      { autoLoadRemoteImages: true, remoteContentMode: "allow-contacts" },
      { remoteContentMode: "allow-contacts" },
    ],
    [
      "each snooze field is checked on its own",
      { snoozeTimes: { tonight: 1440, weekendDay: 5, laterToday: 1000 } },
      {
        snoozeTimes: {
          laterToday: 1000,
          tonight: 1140,
          tomorrowMorning: 480,
          weekendDay: 5,
          weekend: 480,
          nextWeekDay: 1,
          nextWeek: 480,
        },
      },
    ],
    ["a low reading pane is ignored", { readingPaneHeight: 120 }, { readingPaneHeight: 0 }],
    ["a reading pane of 300 is kept", { readingPaneHeight: 300 }, { readingPaneHeight: 300 }],
    ["a narrow sidebar is raised", { sidebarWidth: 90.2 }, { sidebarWidth: 200 }],
    [
      "a wrong type is skipped alone",
      { senderAvatars: "no", confirmExternalLinks: false },
      { senderAvatars: true, confirmExternalLinks: false },
    ],
    [
      "the older swipe pair goes under a stored config",
      {
        swipeLeftAction: "star",
        swipeRightAction: "pin",
        swipeConfig: { leftShort: "junk", rightLong: "reply", leftLong: "bogus" },
      },
      {
        swipeLeftAction: "star",
        swipeConfig: { rightShort: "pin", rightLong: "reply", leftShort: "junk", leftLong: "none" },
      },
    ],
    [
      "hidden calendars keep only true entries",
      { hiddenCalendarIds: { "a|1": true, "a|2": "yes" } },
      { hiddenCalendarIds: { "a|1": true } },
    ],
    [
      "colours keep hex values of sane keys",
      {
        calendarColorOverrides: {
          "a|1": "#abc",
          "a|2": "blue",
          "": "#fff",
          ["k".repeat(513)]: "#fff",
          "a|3": "#aabbccdd",
        },
      },
      { calendarColorOverrides: { "a|1": "#abc", "a|3": "#aabbccdd" } },
    ],
    [
      "a non-finite reminder default becomes 10",
      { eventReminderDefaultMinutes: Number.NaN },
      { eventReminderDefaultMinutes: 10 },
    ],
    [
      "shortcuts take the overrides and a known preset",
      { shortcuts: { overrides: { "mail.trash": null }, preset: "gmail" } },
      { shortcutOverrides: { "mail.trash": null }, shortcutPreset: "gmail" },
    ],
    ["an unknown preset is ignored", { shortcuts: { preset: "emacs" } }, { shortcutPreset: "corvanta" }],
    [
      "only true turns instant sync on",
      { notifications: { instantSyncAndroid: "true" } },
      { instantSyncAndroid: false },
    ],
    [
      "a view's owner is dropped",
      { focusedMailboxId: "__view__all-inboxes", focusedAccountIdOfMailbox: "a1" },
      { focusedMailboxId: "__view__all-inboxes", focusedAccountIdOfMailbox: null },
    ],
    [
      "a mailbox keeps its owner",
      { focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "a1" },
      { focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "a1" },
    ],
    [
      "a device label needs a platform",
      { deviceLabel: "Desk", devicePlatform: "amiga" },
      { deviceLabel: null },
    ],
    [
      "suppression lists keep non-empty texts",
      { unifiedExcludedAccountIds: ["b", "", 3, "a"] },
      { unifiedExcludedAccountIds: new Set(["b", "a"]) },
    ],
    [
      "a calendar default needs a text",
      { defaultCalendarAccountByEmailAccount: { m1: "c1", m2: "" } },
      { defaultCalendarAccountByEmailAccount: { m1: "c1" } },
    ],
    [
      "retention overrides need a preset",
      { offlineRetentionByAccountId: { a: "6m", b: "2y" } },
      { offlineRetentionByAccountId: { a: "6m" } },
    ],
  ])("%s", async (_name, stored, expected) => {
    await start(stored);
    expect(store()).toMatchObject(expected);
  });

  it("does not restore the focus when asked not to", async () => {
    await start({ focusedMailboxId: "INBOX", focusedAccountIdOfMailbox: "a1" }, false);
    expect(store().focusedMailboxId).toBeNull();
  });

  it("loads only once per page", async () => {
    await start({ themeMode: "dark" });
    storage.text = JSON.stringify({ themeMode: "light" });
    await startSettingsPersistence({ restoreFocusedMailbox: true });
    expect(store().themeMode).toBe("dark");
  });
});

describe("saving the settings object", () => {
  it("writes nothing at start-up, even for an empty entry, and one write per change", async () => {
    await start();
    await settle();
    expect(storage.writes).toBe(0);
    store().setThemeMode("dark");
    await settle();
    expect(storage.writes).toBe(1);
    expect(storage.stored.themeMode).toBe("dark");
    store().setThemeMode("dark");
    store().pushToast({ message: "not a setting" });
    useInboxStore.setState({ unifiedExcludedAccountIds: new Set() });
    store().setSnoozeTimes({ ...store().snoozeTimes });
    await settle();
    expect(storage.writes).toBe(1);
  });

  it("writes a suppression list as a sorted list, and [] once emptied", async () => {
    await start({ unifiedExcludedAccountIds: ["b"] });
    useInboxStore.setState({ unifiedExcludedAccountIds: new Set(["c", "b", "a"]) });
    await settle();
    expect(storage.stored.unifiedExcludedAccountIds).toEqual(["a", "b", "c"]);
    useInboxStore.setState({ unifiedExcludedAccountIds: new Set() });
    await settle();
    expect(storage.stored.unifiedExcludedAccountIds).toEqual([]);
  });

  it.each<[string, (s: InboxState) => void, SettingsObject]>([
    ["the bottom pane's height", (s) => s.setReadingPaneHeight(300), { readingPaneHeight: 300 }],
    ["the close-to-tray hint", (s) => s.setCloseToTrayHintShown(true), { closeToTrayHintShown: true }],
    [
      "a disabled command",
      (s) => s.setShortcutBinding("mail.trash", null),
      { shortcuts: { overrides: { "mail.trash": null }, preset: "corvanta" } },
    ],
    ["instant sync", (s) => s.setInstantSyncAndroid(true), { notifications: { instantSyncAndroid: true } }],
  ])("writes %s", async (_name, change, expected) => {
    await start();
    change(store());
    await settle();
    expect(storage.stored).toMatchObject(expected);
  });

  it("writes shortcuts and notifications only when they differ from the defaults", async () => {
    await start();
    store().setThemeMode("dark");
    await settle();
    expect(storage.stored).not.toHaveProperty("shortcuts");
    expect(storage.stored).not.toHaveProperty("notifications");
    expect(storage.stored).not.toHaveProperty("defaultCalendarAccountByEmailAccount");
  });

  it("treats a binding's missing modifier as false", async () => {
    await start({ shortcuts: { overrides: { "mail.new": [{ key: "c" }] }, preset: "corvanta" } });
    store().setShortcutOverrides({ "mail.new": [{ key: "c", cmd: false, shift: false }] });
    await settle();
    expect(storage.writes).toBe(0);
  });

  it("keeps a dismissal mark another owner wrote after start-up", async () => {
    await start({ themeMode: "light", signInUpsellDismissedAt: "2026-01-01T00:00:00.000Z" });
    await transactSettings((current) => ({
      ...current,
      firstAccountPromptDismissedAt: "2026-02-02T00:00:00.000Z",
    }));
    store().setThemeMode("dark");
    await settle();
    expect(storage.stored).toMatchObject({
      themeMode: "dark",
      signInUpsellDismissedAt: "2026-01-01T00:00:00.000Z",
      firstAccountPromptDismissedAt: "2026-02-02T00:00:00.000Z",
    });
  });

  it("uses the storage's own transaction when it has one", async () => {
    const transact = vi.fn(async (mutator: (current: SettingsObject) => SettingsObject) => {
      storage.text = JSON.stringify(mutator({ ...storage.stored, lastAppliedAccountOrderVersion: 7 }));
    });
    registerSettingsService({
      ...storage,
      loadSettings: () => storage.loadSettings(),
      saveSettings: (s) => storage.saveSettings(s),
      transact,
    });
    await start();
    store().setSenderAvatars(false);
    await settle();
    expect(transact).toHaveBeenCalledTimes(1);
    expect(storage.stored).toMatchObject({ senderAvatars: false, lastAppliedAccountOrderVersion: 7 });
  });

  it("writes the failed change again with the next one", async () => {
    await start();
    storage.failNext = 1;
    store().setThemeMode("dark");
    await settle();
    expect(storage.text).toBeNull();
    store().setSenderAvatars(false);
    await settle();
    expect(storage.stored).toMatchObject({ themeMode: "dark", senderAvatars: false });
    // Setting the failed value back to what is stored is a change again.
    storage.failNext = 1;
    store().setMessageFont("serif");
    await settle();
    store().setMessageFont("system");
    await settle();
    expect(storage.writes).toBe(1);
    store().setMessageFont("mono");
    await settle();
    expect(storage.stored.messageFont).toBe("mono");
  });

  it("retries a failed write with the next store change of any kind", async () => {
    await start();
    storage.failNext = 1;
    store().setThemeMode("dark");
    await settle();
    store().pushToast({ message: "Archived" });
    await settle();
    expect(storage.stored.themeMode).toBe("dark");
  });

  it("writes nothing in a run whose load failed", async () => {
    registerSettingsService({
      loadSettings: () => Promise.reject(new Error("gone")),
      saveSettings: (s) => storage.saveSettings(s),
    });
    await start();
    store().setThemeMode("dark");
    await settle();
    expect(storage.writes).toBe(0);
  });
});

describe("the cross-device settings", () => {
  it("queues exactly the shared keys for a signed-in user, calendar maps always present", async () => {
    const pushes: SettingsObject[] = [];
    registerSettingsVaultBridge({ isSignedIn: () => true, pushSettings: (patch) => pushes.push(patch) });
    await start();
    store().setCalendarHidden("a", "c", true);
    store().setCalendarHidden("a", "c", false);
    await settle();
    expect(pushes).toHaveLength(2);
    const expectedKeys = VAULT_SETTINGS_KEYS.filter(
      (key) => key !== "unifiedInboxName" && key !== "defaultCalendarAccountByEmailAccount",
    );
    expect(Object.keys(pushes[1] ?? {}).sort()).toEqual([...expectedKeys].sort());
    expect(pushes[1]).toMatchObject({
      hiddenCalendarIds: {},
      calendarColorOverrides: {},
      openTrackingEnabled: true,
    });
    expect(pushes[1]).not.toHaveProperty("themeMode");
    expect(pushes[1]).not.toHaveProperty("sidebarWidth");
  });

  it("queues nothing for a user who is not signed in, and still saves locally", async () => {
    const pushSettings = vi.fn();
    registerSettingsVaultBridge({ isSignedIn: () => false, pushSettings });
    await start();
    store().setSenderAvatars(false);
    await settle();
    expect(pushSettings).not.toHaveBeenCalled();
    expect(storage.stored.senderAvatars).toBe(false);
  });
});
