// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { FirstAccountPrompt } from "../../components/banners/FirstAccountPrompt";
import { dispatch, resetShortcutsForTests } from "../../shortcuts/dispatcher";
import { useAuthStore } from "../../stores/authStore";
import { useGlobalConfigStore } from "../../stores/globalConfigStore";
import { inboxStoreInitialState, useInboxStore } from "../../stores/inboxStore";
import { storedAccount } from "../../testing/bootstrapFixtures";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { AddAccountOverlay } from "./AddAccountOverlay";
import { openAddAccountOverInbox } from "./openAddAccountOverInbox";

const dom = reactRootPerTest();
const overlay = () => document.querySelector('[role="dialog"][aria-label="Add account"]');
const button = (name: string) =>
  [...document.querySelectorAll("button")].find(
    (b) => b.getAttribute("aria-label") === name || b.textContent === name,
  ) as HTMLButtonElement | undefined;
const initialConfig = useGlobalConfigStore.getState();

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  // The picker asks for the backend's public configuration; none is reachable here.
  useGlobalConfigStore.setState({ fetch: async () => undefined });
});
afterEach(() => {
  resetShortcutsForTests();
  useGlobalConfigStore.setState(initialConfig, true);
});

function renderWithOpener() {
  act(() =>
    dom.root.render(
      <>
        <button type="button" onClick={() => useInboxStore.getState().setShowAddAccount(true)}>
          Add Account…
        </button>
        <AddAccountOverlay />
      </>,
    ),
  );
  const opener = button("Add Account…");
  opener?.focus();
  act(() => opener?.click());
  return opener;
}

describe("AddAccountOverlay", () => {
  it("shows nothing until the store asks for it, then the provider picker with focus inside", () => {
    act(() => dom.root.render(<AddAccountOverlay />));
    expect(overlay()).toBeNull();
    renderWithOpener();
    expect(overlay()?.querySelector("h1")?.textContent).toBe("Add account");
    expect(overlay()?.textContent).toContain("Pick a provider to connect.");
    expect(button("Sign in with IMAP")).toBeDefined();
    expect(overlay()?.contains(document.activeElement)).toBe(true);
  });

  it.each([
    ["Escape", () => void dispatch({ key: "escape" })],
    ["Cancel", () => button("Cancel")?.click()],
  ])("closes on %s and gives focus back to what opened it", (_how, closeIt) => {
    const opener = renderWithOpener();
    act(closeIt);
    expect(overlay()).toBeNull();
    expect(useInboxStore.getState().showAddAccount).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  it("opens from the first account's invitation", () => {
    act(() =>
      dom.root.render(
        <>
          <FirstAccountPrompt />
          <AddAccountOverlay />
        </>,
      ),
    );
    act(() => useAuthStore.getState().openFirstAccountPrompt());
    act(() => button("Add another account")?.click());
    expect(useAuthStore.getState().firstAccountPromptOpen).toBe(false);
    expect(overlay()).not.toBeNull();
  });
});

describe("openAddAccountOverInbox", () => {
  it("leaves onboarding alone without an account, and opens over the inbox once there is one", () => {
    openAddAccountOverInbox();
    expect(useInboxStore.getState().showAddAccount).toBe(false);
    useInboxStore.getState().setAdapter(storedAccount("a1"), new FakeEmailAdapter());
    openAddAccountOverInbox();
    expect(useInboxStore.getState().showAddAccount).toBe(true);
  });
});
