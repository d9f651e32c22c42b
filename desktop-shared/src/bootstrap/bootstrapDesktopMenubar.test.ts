import { startReconciler, stopReconciler } from "@corvanta/app-shell/startup/startReconciler";
import { tryGetReconciler } from "@corvanta/app-shell/startup/reconcilerRegistry";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getDatabase, registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { HostHarness } from "../testing/hostHarness";
import { bootstrapDesktopMenubar, type DesktopMenubarBootstrapOptions } from "./bootstrapDesktopMenubar";
import { readPopoverSettings } from "./popoverSettings";

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
afterEach(() => {
  stopReconciler();
  resetDatabase();
  useInboxStore.setState(inboxStoreInitialState, true);
});

describe("the popover's settings", () => {
  it.each([
    ["nothing stored", null, { hiddenCalendarIds: {} }],
    [
      "light without a variant",
      { themeMode: "light" },
      { themeMode: "light", themeVariant: "verdant", hiddenCalendarIds: {} },
    ],
    [
      "light's default",
      { themeMode: "light", themeVariant: "default" },
      { themeMode: "light", themeVariant: "verdant", hiddenCalendarIds: {} },
    ],
    [
      "dark's default",
      { themeMode: "dark", themeVariant: "default" },
      { themeMode: "dark", themeVariant: "default", hiddenCalendarIds: {} },
    ],
    [
      "a known variant",
      { themeMode: "system", themeVariant: "midnight" },
      { themeMode: "system", themeVariant: "midnight", hiddenCalendarIds: {} },
    ],
    ["unknown mode and variant", { themeMode: "sepia", themeVariant: "neon" }, { hiddenCalendarIds: {} }],
    [
      "hidden calendars that are true",
      { hiddenCalendarIds: { a: true, b: false, c: "true" } },
      { hiddenCalendarIds: { a: true } },
    ],
  ])("%s", (_name, stored, expected) => {
    expect(readPopoverSettings(stored)).toEqual(expected);
  });
});

const dav = (id: string, passwordConfigured: boolean): StoredAccount =>
  storedAccount(id, "dav", { dav: { serverUrl: "https://dav.example.org/", passwordConfigured } });

describe("bootstrapDesktopMenubar", () => {
  function options(accounts: StoredAccount[], overrides: Partial<DesktopMenubarBootstrapOptions> = {}) {
    const steps: string[] = [];
    const warnings: string[] = [];
    const run: DesktopMenubarBootstrapOptions = {
      registerDeviceIdProvider: () => void steps.push("device id"),
      createDeviceIdProvider: () => async () => "device-1",
      openDatabase: async () => {
        steps.push("open");
        return (await openTestMailStore(host)).db;
      },
      registerDatabase: (db) => {
        steps.push("register");
        registerDatabase(db);
      },
      startReconciler: (db) => {
        steps.push("reconciler");
        startReconciler(db);
      },
      hydrateReconciler: async () => {
        steps.push("hydrate");
        await tryGetReconciler()?.hydrate();
      },
      loadSettings: async () => ({ themeMode: "light", hiddenCalendarIds: { cal1: true } }),
      loadStoredAccounts: async () => accounts,
      getInboxState: () => useInboxStore.getState(),
      setInboxState: (patch) => useInboxStore.setState(patch),
      startDatabaseQueryBridge: () => void steps.push("query bridge"),
      registerCalendarWriteEngine: () => void steps.push("calendar engine"),
      warn: (message) => void warnings.push(message),
      ...overrides,
    };
    return { run, steps, warnings };
  }

  const lockState = () =>
    Object.fromEntries(
      useInboxStore.getState().accounts.map((entry) => [entry.account.id, entry.locked === true]),
    );

  it("opens the shared store, takes the theme, lists every account locked and unlocks only calendars it can write", async () => {
    useInboxStore.getState().addLockedAccount(dav("known", true));
    const accounts = [
      dav("known", true),
      storedAccount("mail", "imap"),
      dav("dav-ready", true),
      dav("dav-no-password", false),
      storedAccount("local", "eds"),
      storedAccount("outlook", "microsoft"),
    ];
    const { run, steps, warnings } = options(accounts);
    await bootstrapDesktopMenubar(run);

    expect(steps).toEqual([
      "device id",
      "open",
      "register",
      "reconciler",
      "hydrate",
      "query bridge",
      "calendar engine",
    ]);
    expect(warnings).toEqual([]);
    expect(getDatabase()).toBeDefined();
    expect(useInboxStore.getState()).toMatchObject({
      themeMode: "light",
      themeVariant: "verdant",
      hiddenCalendarIds: { cal1: true },
    });
    expect(lockState()).toEqual({
      known: false,
      mail: true,
      "dav-ready": false,
      "dav-no-password": true,
      local: true,
      outlook: false,
    });
    expect(useInboxStore.getState().accounts).toHaveLength(6);
    // Nothing of the main window's runs here.
    expect(useInboxStore.getState().accounts.every((entry) => entry.adapter === null)).toBe(true);
  });

  it("goes on past an unreadable settings object, a failing account load and a failing engine", async () => {
    const { run, steps, warnings } = options([], {
      loadSettings: () => Promise.reject(new Error("no settings")),
      loadStoredAccounts: () => Promise.reject(new Error("no keyring")),
      startDatabaseQueryBridge: () => {
        throw new Error("no bridge");
      },
      registerCalendarWriteEngine: () => Promise.reject(new Error("no engine")),
    });
    await bootstrapDesktopMenubar(run);
    expect(steps.slice(-1)).toEqual(["hydrate"]);
    expect(useInboxStore.getState().themeMode).toBe(inboxStoreInitialState.themeMode);
    expect(warnings).toEqual([
      "desktop readonly tokenStore.loadAll failed:",
      "desktop menubar databaseQueryBridge failed:",
      "desktop menubar calendar engine registration failed:",
    ]);
  });
});
