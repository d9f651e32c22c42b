// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { DEFAULT_SNOOZE_TIMES, type SnoozeTimes } from "@corvanta/core/utils/snoozeTimes";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { registerLaunchAtLogin } from "../../services/launchAtLogin";
import { dispatch, resetShortcutsForTests } from "../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../stores/inboxStore";
import { registerSettingsScreens } from "./registerSettingsScreens";
import { SettingsLayers } from "./SettingsLayers";

const store = () => useInboxStore.getState();
const dom = reactRootPerTest();

beforeAll(() => registerSettingsScreens());
beforeEach(() => useInboxStore.setState(inboxStoreInitialState, true));
afterEach(() => {
  resetShortcutsForTests();
  registerLaunchAtLogin(null);
  vi.restoreAllMocks();
});

const named = (name: string) => document.querySelector<HTMLElement>(`[aria-label="${name}"]`);
const press = (name: string) =>
  act(() => {
    const element = named(name);
    if (!element) throw new Error(`no element named ${name}`);
    element.click();
  });
const heading = () => document.querySelector("[role=dialog] h2")?.textContent;

function open(section?: Parameters<ReturnType<typeof store>["openSettings"]>[0]) {
  act(() => dom.root.render(<SettingsLayers />));
  act(() => store().openSettings(section));
}

describe("the settings window", () => {
  it.each([
    ["an id that was never registered", "accounts" as const, "General"],
    ["a registered section", "privacy" as const, "Privacy"],
    ["the problem report", "help" as const, "Problem Report"],
  ])("opens %s", (_case, section, title) => {
    open(section);
    expect(heading()).toBe(title);
  });

  it("lists the sections in their groups, separated by hairlines", () => {
    open();
    const nav = named("Settings sections");
    const items = [...(nav?.querySelectorAll("button, hr") ?? [])].map((node) =>
      node.tagName === "HR" ? "—" : node.textContent,
    );
    expect(items).toEqual([
      "General",
      "Appearance",
      "Privacy",
      "Security",
      "Offline",
      "—",
      "Search",
      "—",
      "Problem Report",
    ]);
    act(() => [...(nav?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Search")?.click());
    expect(store().settingsSection).toBe("search");
    expect(heading()).toBe("Search");
  });

  it.each([
    ["Escape", () => act(() => void dispatch({ key: "escape" }))],
    [
      "the dimmed area",
      () => act(() => document.querySelector<HTMLElement>("[data-testid=settings-scrim]")?.click()),
    ],
    ["the close button", () => press("Close")],
  ])("%s closes it", (_case, close) => {
    open();
    close();
    expect(store().showSettings).toBe(false);
    expect(document.querySelector("[role=dialog]")).toBeNull();
  });

  it("gives focus back to what had it before", () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    open();
    expect(document.querySelector("[role=dialog]")?.contains(document.activeElement)).toBe(true);
    act(() => void dispatch({ key: "escape" }));
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});

describe("the default account chooser", () => {
  const mailAccount = (id: string): StoredAccount => ({
    id,
    provider: "imap",
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
  });
  const alertButtons = () =>
    [...document.querySelectorAll('[role="dialog"][aria-label="Open to which account?"] button')].map(
      (button) => button.textContent,
    );

  it("offers Auto and each mail account, and its Escape closes it alone", () => {
    store().setAdapter(mailAccount("a1"), new FakeEmailAdapter());
    open("general");
    act(() =>
      [...document.querySelectorAll("button")]
        .find((b) => b.textContent === "Auto (best mail account)")
        ?.click(),
    );
    expect(document.body.textContent).toContain("DEFAULT INBOX");
    expect(alertButtons()).toEqual(["✓ Auto (best mail account)", "a1@example.org (IMAP)", "Cancel"]);
    act(() => void dispatch({ key: "escape" }));
    expect(alertButtons()).toEqual([]);
    expect(store().showSettings).toBe(true);

    act(() =>
      [...document.querySelectorAll("button")]
        .find((b) => b.textContent === "Auto (best mail account)")
        ?.click(),
    );
    act(() =>
      [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')]
        .find((b) => b.textContent === "a1@example.org (IMAP)")
        ?.click(),
    );
    expect(store().defaultAccountId).toBe("a1");
    expect(document.body.textContent).toContain("a1@example.org · IMAP");
  });
});

describe("the snooze times", () => {
  const times = () => store().snoozeTimes;
  const shown = (row: string) => named(`${row} time`)?.textContent;

  it("steps by 15 minutes around midnight and keeps every quick press", () => {
    useInboxStore.setState({ snoozeTimes: { ...DEFAULT_SNOOZE_TIMES, laterToday: 0 }, timeFormat: "24h" });
    open("general");
    const writes: SnoozeTimes[] = [];
    const setter = store().setSnoozeTimes;
    useInboxStore.setState({ setSnoozeTimes: (value) => (writes.push(value), setter(value)) });
    press("Later today: 15 minutes earlier");
    expect(shown("Later today")).toBe("23:45");
    press("Tonight: 15 minutes later");
    press("Tonight: 15 minutes later");
    press("Tonight: 15 minutes later");
    expect(times()).toMatchObject({ laterToday: 1425, tonight: 1185 });
    expect(writes).toHaveLength(4);
    expect(writes.at(-1)).toEqual(times());
  });

  it("shows a 12-hour clock, chips in week order, and resets to the defaults", () => {
    useInboxStore.setState({ timeFormat: "12h", weekStart: "monday" });
    open("general");
    expect(shown("Tonight")).toBe("7:00 PM");
    const chips = [...(named("This weekend day")?.querySelectorAll("button") ?? [])].map(
      (chip) => chip.textContent,
    );
    expect(chips).toEqual(["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);
    expect(named("Reset to defaults")).toBeNull();
    press("This weekend: Sun");
    expect(times().weekendDay).toBe(0);
    act(() =>
      [...document.querySelectorAll("button")].find((b) => b.textContent === "Reset to defaults")?.click(),
    );
    expect(times()).toEqual(DEFAULT_SNOOZE_TIMES);
  });
});

describe("general rows", () => {
  function typeSeconds(value: string) {
    const field = named("Seconds before marking read") as HTMLInputElement;
    act(() => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
      setValue?.call(field, value);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    act(() => field.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    return field;
  }

  it.each([
    ["90", 60, "60", "Mark read after 60 seconds."],
    ["3", 3, "3", "Mark read after 3 seconds."],
    ["0", 1, "1", "Mark read after 1 second."],
    ["ab", 1, "1", "Mark read after 1 second."],
  ])("the auto-mark-read field given %j keeps %d and shows %j", (typed, stored, shown, description) => {
    open("general");
    const field = typeSeconds(typed);
    expect(store().autoMarkReadSeconds).toBe(stored);
    expect(field.value).toBe(shown);
    expect(document.body.textContent).toContain(description);
  });

  it("a failed launch-at-login write flips the switch back, restores the stored choice and says so", async () => {
    const { registerPlatformCapabilityReport } = await import("@corvanta/core/platform/capabilities");
    registerPlatformCapabilityReport({
      platform: "windows",
      shell: "desktop",
      capabilities: { launchAtLogin: { status: "full" } } as never,
    });
    let fail: (error: Error) => void = () => undefined;
    registerLaunchAtLogin({
      isEnabled: () => Promise.resolve(false),
      setEnabled: () => new Promise<void>((_done, reject) => (fail = reject)),
    });
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    open("general");
    await act(async () => undefined);
    press("Open Corvanta at login");
    expect(named("Open Corvanta at login")?.getAttribute("aria-checked")).toBe("true");
    expect(document.body.textContent).toContain("Saving preference.");
    await act(async () => fail(new Error("read-only folder")));
    expect(named("Open Corvanta at login")?.getAttribute("aria-checked")).toBe("false");
    expect(store().launchAtLoginEnabled).toBe(false);
    expect(store().toasts[0]).toMatchObject({
      message: "Could not update the launch-at-login setting.",
      kind: "error",
    });
  });

  it("picking Midnight writes variant and mode together", () => {
    open("appearance");
    press("Midnight");
    expect(store()).toMatchObject({ themeVariant: "midnight", themeMode: "dark" });
    expect(named("Midnight")?.getAttribute("aria-checked")).toBe("true");
  });

  it("rebuilding without a search engine says so and touches nothing", () => {
    open("search");
    act(() => [...document.querySelectorAll("button")].find((b) => b.textContent === "Rebuild")?.click());
    return vi.waitFor(() =>
      expect(document.body.textContent).toContain("Search is not available on this device."),
    );
  });
});
