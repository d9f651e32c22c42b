import { beforeEach, describe, expect, it } from "vitest";

import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import type { VaultSettings } from "@corvanta/core/platform/vault/vaultRecords";

import { storedAccount } from "../testing/bootstrapFixtures";
import { registerSettingsVaultBridge } from "../settings/settingsVaultBridge";
import { resetSettingsPersistence, startSettingsPersistence } from "../settings/settingsPersistence";
import { UNIFIED_INBOX_VIEW_ID } from "../stores/inbox/settingsSlice";
import { inboxStoreInitialState, useInboxStore, type InboxState } from "../stores/inboxStore";
import { adoptedAccountOrder, applyVaultSettings, vaultSettingsPatch } from "./vaultApplySettings";

const entry = (id: string) => ({
  account: storedAccount(id),
  adapter: null,
  syncSkipUntil: null,
  capabilities: { mail: true, calendar: false, contacts: false },
});

function stateWith(fields: Partial<InboxState>): InboxState {
  return { ...inboxStoreInitialState, accounts: ["a", "b", "c"].map(entry), ...fields };
}

const envelope = (settings: VaultSettings, version = 5) => ({ version, settings, updatedAt: "x" });
const noPush = { firstCompleteApply: false, pushPending: false };

describe("the cloud account order", () => {
  it("keeps known ids in cloud order without repeats, then appends local ids it lacks", () => {
    expect(adoptedAccountOrder(["c", "ghost", UNIFIED_INBOX_VIEW_ID, "c", 7, "a"], ["a", "b", "c"])).toEqual([
      "c",
      UNIFIED_INBOX_VIEW_ID,
      "a",
      "b",
    ]);
  });

  it.each([
    ["a newer envelope than the last adopted", { accountOrder: ["a"] }, 4, false, true],
    ["an envelope already adopted", { accountOrder: ["a"] }, 5, false, false],
    ["the run's first apply over an empty local order", { accountOrder: [] }, 9, true, true],
    ["the run's first apply over a local order", { accountOrder: ["a"] }, 9, true, false],
  ])("%s", (_name, local, lastApplied, firstCompleteApply, adopted) => {
    const { patch, orderAdopted } = vaultSettingsPatch(
      envelope({ accountOrder: ["b", "a"] }),
      stateWith(local),
      lastApplied,
      { firstCompleteApply, pushPending: false },
    );
    expect(orderAdopted).toBe(adopted);
    expect(patch.accountOrder).toEqual(adopted ? ["b", "a", "c"] : undefined);
  });
});

describe("settings applied field by field", () => {
  it.each<[string, VaultSettings, Partial<InboxState> | "absent"]>([
    [
      "booleans",
      { senderAvatars: false, darkEmailBackgrounds: true },
      { senderAvatars: false, darkEmailBackgrounds: true },
    ],
    ["a boolean of the wrong type", { senderAvatars: "no" }, "absent"],
    ["the theme never", { themeMode: "dark", themeVariant: "verdant" }, "absent"],
    ["a reading pane position", { readingPanePosition: "bottom" }, { readingPanePosition: "bottom" }],
    ["an unknown reading pane position", { readingPanePosition: "left" }, "absent"],
    ["a message font", { messageFont: "serif" }, { messageFont: "serif" }],
    ["an unknown week start", { weekStart: "friday" }, "absent"],
  ])("%s", (_name, cloud, expected) => {
    const { patch } = vaultSettingsPatch(envelope(cloud), stateWith({}), 0, noPush);
    if (expected === "absent") {
      for (const key of Object.keys(cloud)) expect(patch).not.toHaveProperty(key);
    } else {
      expect(patch).toMatchObject(expected);
    }
  });

  it("swipe slots: each present slot, the others kept", () => {
    const state = stateWith({});
    const { patch } = vaultSettingsPatch(
      envelope({ swipeConfig: { leftLong: "star", rightShort: "bogus" } }),
      state,
      0,
      noPush,
    );
    expect(patch.swipeConfig).toEqual({ ...state.swipeConfig, leftLong: "star" });
  });

  it("seen-mail times keep the later time per account", () => {
    const { patch } = vaultSettingsPatch(
      envelope({ mailSeenInboxReceivedAtByAccount: { a: 10, b: 50, c: "x" } }),
      stateWith({ mailSeenInboxReceivedAtByAccount: { a: 20, b: 30 } }),
      0,
      noPush,
    );
    expect(patch.mailSeenInboxReceivedAtByAccount).toEqual({ a: 20, b: 50 });
  });

  const calendars: VaultSettings = {
    defaultAccountId: "b",
    defaultCalendarAccountByEmailAccount: { a: "cal-cloud", b: "cal-same", c: "" },
    hiddenCalendarIds: { "a|x": true },
    calendarColorOverrides: { "a|x": "#112233" },
  };
  const localCalendars: Partial<InboxState> = {
    defaultAccountId: "a",
    defaultCalendarAccountByEmailAccount: { a: "cal-local", b: "cal-same", d: "cal-d" },
    hiddenCalendarIds: { "b|y": true },
    calendarColorOverrides: {},
  };

  it("without a pending push the cloud's default account and calendar maps replace the local ones", () => {
    const { patch } = vaultSettingsPatch(envelope(calendars), stateWith(localCalendars), 0, noPush);
    expect(patch).toMatchObject({
      defaultAccountId: "b",
      defaultCalendarAccountByEmailAccount: { a: "cal-cloud", b: "cal-same" },
      hiddenCalendarIds: { "a|x": true },
      calendarColorOverrides: { "a|x": "#112233" },
    });
    expect(patch.defaultCalendarAccountByEmailAccount).not.toHaveProperty("d");
  });

  it("with a pending push this device's choices stay", () => {
    const { patch } = vaultSettingsPatch(envelope(calendars), stateWith(localCalendars), 0, {
      firstCompleteApply: false,
      pushPending: true,
    });
    expect(patch).not.toHaveProperty("defaultAccountId");
    expect(patch.defaultCalendarAccountByEmailAccount).toEqual(
      localCalendars.defaultCalendarAccountByEmailAccount,
    );
    expect(patch).not.toHaveProperty("hiddenCalendarIds");
    expect(patch).not.toHaveProperty("calendarColorOverrides");
  });
});

describe("applying the vault's settings", () => {
  let stored: SettingsObject;
  const pushed: unknown[] = [];

  beforeEach(async () => {
    resetSettingsPersistence();
    useInboxStore.setState(inboxStoreInitialState, true);
    useInboxStore.setState({ accounts: ["a", "b"].map(entry), themeMode: "light" });
    stored = { themeMode: "light", lastAppliedAccountOrderVersion: 2 };
    pushed.length = 0;
    registerSettingsService({
      loadSettings: async () => stored,
      saveSettings: async (next) => void (stored = next),
    });
    registerSettingsVaultBridge({ isSignedIn: () => true, pushSettings: (patch) => void pushed.push(patch) });
    await startSettingsPersistence({ restoreFocusedMailbox: false });
    return () => {
      registerSettingsVaultBridge(null);
      resetSettingsPersistence();
    };
  });

  it("writes the store and the stored object, notes the adopted order's version, and sends nothing back", async () => {
    await applyVaultSettings(
      envelope(
        { accountOrder: ["b", "a"], themeMode: "dark", remoteContentMode: "block", autoMarkReadSeconds: 9 },
        7,
      ),
      { firstCompleteApply: true, pushPending: false },
    );
    const state = useInboxStore.getState();
    expect(state).toMatchObject({ accountOrder: ["b", "a"], themeMode: "light", remoteContentMode: "block" });
    expect(state.autoLoadRemoteImages).toBe(false);
    expect(state.autoMarkReadSeconds).toBe(9);
    await new Promise((done) => setTimeout(done, 0));
    expect(stored).toMatchObject({
      accountOrder: ["b", "a"],
      themeMode: "light",
      lastAppliedAccountOrderVersion: 7,
    });
    expect(pushed).toEqual([]);
  });

  it("an envelope not newer than the adopted one leaves the order and its version", async () => {
    useInboxStore.setState({ accountOrder: ["a", "b"] });
    await applyVaultSettings(envelope({ accountOrder: ["b", "a"] }, 2), {
      firstCompleteApply: false,
      pushPending: false,
    });
    expect(useInboxStore.getState().accountOrder).toEqual(["a", "b"]);
    expect(stored.lastAppliedAccountOrderVersion).toBe(2);
  });
});
