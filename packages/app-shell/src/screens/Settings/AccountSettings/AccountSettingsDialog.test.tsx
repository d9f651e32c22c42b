// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { registerPlatformFetch } from "@corvanta/core/platform/platformFetch";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { dispatch, resetShortcutsForTests } from "../../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { AccountSettingsLayer } from "./AccountSettingsLayer";

const dom = reactRootPerTest();
const GMAIL_MODIFY = "https://www.googleapis.com/auth/gmail.modify";
const store = () => useInboxStore.getState();

function account(id: string, fields: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${id}@example.org`,
    displayName: `Account ${id}`,
    identities: [],
    tokens: { accessToken: "tok", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    ...fields,
  };
}

let patches: [string, unknown][];
beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  registerAccountRowStore({
    get: async () => null,
    listAll: async () => [],
    upsert: async () => undefined,
    delete: async () => undefined,
  });
  patches = [];
  useInboxStore.setState({
    updateAccountSettings: async (id, patch) => void patches.push([id, patch]),
  });
});
afterEach(() => {
  resetShortcutsForTests();
  registerPlatformFetch(globalThis.fetch);
  vi.restoreAllMocks();
});

const field = (name: string) =>
  document.querySelector<HTMLInputElement | HTMLTextAreaElement>(`[aria-label="${name}"]`);
const button = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find(
    (b) => b.textContent === label,
  );
function typeInto(name: string, value: string) {
  const element = field(name);
  if (!element) throw new Error(`no field ${name}`);
  act(() => {
    const proto =
      element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function open(accountId: string) {
  act(() => dom.root.render(<AccountSettingsLayer />));
  act(() => store().openAccountSettings(accountId));
}

describe("the account settings dialog", () => {
  it("shows the address and kind, and saves every field in one patch", () => {
    store().setAdapter(account("a1", { senderName: "Ann", color: "#6b8fbf" }), new FakeEmailAdapter());
    open("a1");
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain("a1@example.org · IMAP");
    expect(document.querySelector('[aria-label="Color #6B8FBF"]')?.getAttribute("aria-pressed")).toBe("true");
    typeInto("Sender name", "Ann Smith");
    typeInto("Reply-To address", "desk@example.org");
    typeInto("Signature", "Ann\nExample Ltd");
    act(() => document.querySelector<HTMLElement>('[aria-label="Color #3F8F4A"]')?.click());
    act(() => button("Save")?.click());
    expect(patches).toEqual([
      [
        "a1",
        {
          displayName: "Account a1",
          senderName: "Ann Smith",
          replyTo: "desk@example.org",
          signature: "Ann\nExample Ltd",
          color: "#3F8F4A",
        },
      ],
    ]);
    expect(store().accountSettings).toBeNull();
  });

  it.each([["a@b"], ["two@example.org, three@example.org"], ["has space@example.org"]])(
    "keeps Save off while the Reply-To %j is not one address",
    (replyTo) => {
      store().setAdapter(account("a1"), new FakeEmailAdapter());
      open("a1");
      typeInto("Reply-To address", replyTo);
      expect(button("Save")?.disabled).toBe(true);
      typeInto("Reply-To address", "");
      expect(button("Save")?.disabled).toBe(false);
    },
  );

  it.each([
    ["Cancel", () => act(() => button("Cancel")?.click())],
    ["Escape", () => act(() => void dispatch({ key: "escape" }))],
  ])("%s closes without saving", (_case, close) => {
    store().setAdapter(account("a1"), new FakeEmailAdapter());
    open("a1");
    typeInto("Account name", "Changed");
    close();
    expect(patches).toEqual([]);
    expect(store().accountSettings).toBeNull();
  });

  it("keeps what is typed through a background update, and re-seeds when a stored value changes", () => {
    store().setAdapter(account("a1", { senderName: "Ann" }), new FakeEmailAdapter());
    open("a1");
    typeInto("Account name", "Typed");
    act(() => store().updateAccountMetadata("a1", { ...account("a1", { senderName: "Ann" }) }));
    expect(field("Account name")?.value).toBe("Typed");
    act(() => store().updateAccountMetadata("a1", account("a1", { senderName: "Ann from elsewhere" })));
    expect(field("Sender name")?.value).toBe("Ann from elsewhere");
    expect(field("Account name")?.value).toBe("Account a1");
  });

  it("offers only the colour and the name for a calendar-only account", () => {
    store().addCalendarOnlyAccount(account("d1", { provider: "dav" }));
    open("d1");
    expect(field("Account name")).not.toBeNull();
    expect(field("Sender name")).toBeNull();
    expect(field("Signature")).toBeNull();
  });

  it("fills the sender name from the provider only when it is still empty, for the account asked", async () => {
    let answer: (name: string) => void = () => undefined;
    registerPlatformFetch(
      () =>
        new Promise<Response>((settle) => {
          answer = (name) => settle(new Response(JSON.stringify({ name }), { status: 200 }));
        }),
    );
    const gmail = (id: string) =>
      account(id, {
        provider: "google",
        tokens: {
          accessToken: "tok",
          refreshToken: "",
          expiresAt: new Date(0),
          scope: GMAIL_MODIFY,
          tokenType: "Bearer",
        },
      });
    store().setAdapter(gmail("g1"), new FakeEmailAdapter());
    store().setAdapter(gmail("g2"), new FakeEmailAdapter());
    open("g1");
    typeInto("Sender name", "Typed first");
    await act(async () => answer("Server name"));
    expect(field("Sender name")?.value).toBe("Typed first");

    act(() => store().closeAccountSettings());
    open("g1");
    const forG1 = answer;
    act(() => store().openAccountSettings("g2"));
    await act(async () => forG1("Name of g1"));
    expect(field("Sender name")?.value).toBe("");
    await act(async () => answer("Name of g2"));
    expect(field("Sender name")?.value).toBe("Name of g2");
  });
});
