import { QueryClientProvider } from "@tanstack/react-query";
import { act, type ReactNode } from "react";
import { afterEach, beforeEach, vi } from "vitest";

import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import { addAccount, openMailStoreBeforeEach } from "@corvanta/database/testing/mailStoreFixtures";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import type { StoredIdentity } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import type { ConnectedAccount } from "../stores/inbox/accountTypes";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";

/** A signed-in IMAP account "{id}@example.org" with a fake adapter. */
export function connectedAccount(id: string, identities: StoredIdentity[] = []): ConnectedAccount {
  return {
    account: {
      id,
      provider: "imap",
      email: `${id}@example.org`,
      displayName: id,
      identities,
      tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
      session: null,
    },
    adapter: new FakeEmailAdapter({ accountId: id }),
    syncSkipUntil: null,
    capabilities: { mail: true, calendar: false, contacts: false },
  };
}

/** Waits as long as a loaded machine needs for reads through the harness to reach the screen. */
export const untilShown = (check: () => void) => vi.waitFor(check, { timeout: 10_000 });

/**
 * A screen over a real mail store in the bridge harness and a fresh inbox
 * store, with accounts "a1" and "a2" stored; `render` mounts it over the
 * store's query cache and change events.
 */
export function setUpScreenOverStore() {
  const view = reactRootPerTest();
  const kit = {
    db: null as unknown as Database,
    view,
    render(node: ReactNode): void {
      const client = createDatabaseQueryClient();
      stops.push(startDatabaseQueryBridge(kit.db.events, client), () => client.clear());
      act(() => view.root.render(<QueryClientProvider client={client}>{node}</QueryClientProvider>));
    },
    /** The control with this accessible name (aria-label, else its text). */
    byName<T extends HTMLElement = HTMLElement>(name: string): T | null {
      const all = [...view.container.querySelectorAll<T>("button, [role], [aria-label], textarea")];
      return all.find((el) => (el.getAttribute("aria-label") ?? el.textContent?.trim()) === name) ?? null;
    },
  };
  const stops: (() => void)[] = [];
  openMailStoreBeforeEach(async (store) => {
    kit.db = store.db;
    await addAccount(store.db, "a2");
  });
  beforeEach(() => {
    useInboxStore.setState(inboxStoreInitialState, true);
    registerDatabase(kit.db);
  });
  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    resetDatabase();
    vi.restoreAllMocks();
  });
  return kit;
}
