// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { AccountRowStore, StoredAccountRow } from "@corvanta/core/models/accountRow";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { writeAccountRow } from "@corvanta/core/platform/tokenStore/accountPersister";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { registerDavAccountEngine } from "./davEngines";
import { DavReconnectForm } from "./DavReconnectForm";

const dom = reactRootPerTest();
let storage: InMemorySecretStorage;
let tokens: SqliteTokenStore;

/** The real token store over rows in a map and an in-memory secret bag. */
function tokenStore(): SqliteTokenStore {
  const rows = new Map<string, StoredAccountRow>();
  const rowStore: AccountRowStore = {
    get: async (id) => structuredClone(rows.get(id) ?? null),
    listAll: async () => [...rows.values()],
    upsert: async (row) => void rows.set(row.id, structuredClone(row)),
    delete: async (id) => void rows.delete(id),
  };
  registerAccountRowStore(rowStore);
  return new SqliteTokenStore({
    metadata: {
      listAll: () => rowStore.listAll(),
      get: (id) => rowStore.get(id),
      upsert: (meta) => writeAccountRow(rowStore, meta),
      remove: (id) => rowStore.delete(id),
      clear: async () => undefined,
    },
    storage,
  });
}

const davAccount = (dav: Record<string, unknown>): StoredAccount => ({
  id: "dav-1",
  provider: "dav",
  email: "ann@dav.example",
  displayName: "Home calendar",
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
  session: null,
  dav: { baseUrl: "https://dav.example/", passwordConfigured: false, ...dav },
});

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  storage = new InMemorySecretStorage();
  tokens = tokenStore();
  registerTokenStore(tokens);
});
afterEach(() => {
  registerDavAccountEngine("calendar", null);
  registerDavAccountEngine("contacts", null);
  vi.restoreAllMocks();
});

function render(account: StoredAccount, onDone = vi.fn()) {
  useInboxStore.getState().addCalendarOnlyAccount(account);
  useInboxStore.getState().setAccountNeedsReconnect(account.id, true);
  act(() =>
    dom.root.render(<DavReconnectForm account={account} onDone={onDone} onCancel={() => undefined} />),
  );
  return onDone;
}

function typePassword(value: string) {
  const field = dom.container.querySelector<HTMLInputElement>('input[aria-label="Password"]');
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field, value);
    field?.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const save = () =>
  act(async () =>
    [...dom.container.querySelectorAll("button")].find((b) => b.textContent === "Save")?.click(),
  );
const entry = () => useInboxStore.getState().accounts.find((candidate) => candidate.account.id === "dav-1");

describe("the DAV reconnect form", () => {
  it("refuses a blank password and stores nothing", async () => {
    const onDone = render(davAccount({}));
    typePassword("   ");
    await save();
    expect(dom.container.textContent).toContain("Password cannot be empty.");
    expect(onDone).not.toHaveBeenCalled();
    expect(entry()?.needsReconnect).toBe(true);
  });

  it("stores the password, clears the flag and starts the running engine over", async () => {
    const calendar = vi.fn();
    registerDavAccountEngine("calendar", { bootstrapAccount: calendar });
    const onDone = render(davAccount({}));
    expect(dom.container.textContent).toContain("Reconnect Home calendar");
    expect(dom.container.querySelector('input[aria-label="Password"]')?.getAttribute("placeholder")).toBe(
      "password",
    );
    typePassword("new secret");
    await save();
    await vi.waitFor(() => expect(onDone).toHaveBeenCalledOnce());
    expect(await tokens.loadDavPassword?.("dav-1")).toBe("new secret");
    expect(entry()?.needsReconnect).toBeFalsy();
    expect((entry()?.account.dav as { passwordConfigured?: boolean }).passwordConfigured).toBe(true);
    expect(calendar).toHaveBeenCalledWith("dav-1");
  });

  it("shows an iCloud account the app-specific password note and keeps the form open on a failure", async () => {
    vi.spyOn(tokens, "saveDavPassword").mockRejectedValue(new Error("The keychain is locked."));
    const onDone = render(davAccount({ serverProfile: "icloud" }));
    expect(dom.container.textContent).toContain("revokes every app-specific password");
    expect(dom.container.querySelector('input[aria-label="Password"]')?.getAttribute("placeholder")).toBe(
      "xxxx-xxxx-xxxx-xxxx",
    );
    typePassword("abcd-efgh-ijkl-mnop");
    await save();
    await vi.waitFor(() => expect(dom.container.textContent).toContain("The keychain is locked."));
    expect(onDone).not.toHaveBeenCalled();
    expect(entry()?.needsReconnect).toBe(true);
  });
});
