// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { dispatch, hasScope, resetShortcutsForTests } from "../../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { useSearchStore } from "../../../stores/searchStore";
import { GlobalSearchPill } from "./GlobalSearchPill";

const SEARCH_INITIAL = useSearchStore.getState();
const dom = reactRootPerTest();
const field = () => dom.container.querySelector('input[aria-label="Search mail"]') as HTMLInputElement;
const chip = () => dom.container.querySelector("kbd")?.textContent ?? null;
const focused = () => document.activeElement === field();

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  useSearchStore.setState(SEARCH_INITIAL, true);
});
afterEach(() => resetShortcutsForTests());

function type(value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  act(() => {
    setter?.call(field(), value);
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("GlobalSearchPill", () => {
  it.each([
    ["a mailbox of account A", "inbox-a", "A", { accountId: "A" }, "Search this account"],
    ["no account's mailbox", null, null, "all", "Search all mail"],
  ] as const)("on focus with %s scopes the search and names it", (_, mailbox, owner, scope, text) => {
    useInboxStore.setState({ focusedMailboxId: mailbox, focusedAccountIdOfMailbox: owner });
    act(() => dom.root.render(<GlobalSearchPill />));
    act(() => field().focus());
    expect(useSearchStore.getState().scope).toEqual(scope);
    expect(field().placeholder).toBe(text);
    expect(dom.container.querySelector('[aria-label="Search suggestions"]')).not.toBeNull();
  });

  it("focuses on its chord, and Escape clears the query first and leaves the field second", () => {
    act(() => dom.root.render(<GlobalSearchPill />));
    expect(chip()).toBe("Ctrl+F");
    expect(hasScope("search")).toBe(false);
    act(() => void dispatch({ key: "f", cmd: true }));
    expect(focused()).toBe(true);
    expect(hasScope("search")).toBe(true);
    type("invoice");
    expect(dom.container.querySelector('[aria-label="Search suggestions"]')).toBeNull();
    expect(chip()).toBeNull();

    act(() => (dom.container.querySelector('[aria-label="Clear search"]') as HTMLElement).click());
    expect(useSearchStore.getState().query).toBe("");
    expect(focused()).toBe(true);

    type("invoice");
    act(() => void dispatch({ key: "escape" }, true));
    expect(useSearchStore.getState().query).toBe("");
    expect(focused()).toBe(false);
    expect(hasScope("search")).toBe(false);
  });

  it("prints the chosen preset's chord", () => {
    useInboxStore.setState({ shortcutPreset: "gmail" } as never);
    act(() => dom.root.render(<GlobalSearchPill />));
    expect(chip()).toBe("/");
  });
});
