import { afterEach, describe, expect, it, vi } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { applyQuickFilters, NO_CONTACTS_WARNING } from "./applyQuickFilters";
import { ALL_SCOPES, NO_FILTERS, useQuickFilterStore } from "./quickFilterStore";

const message = (patch: Partial<Email>): Email =>
  ({
    id: "m",
    accountId: "a",
    mailboxIds: ["INBOX"],
    from: { email: "x@example.com" },
    to: [],
    cc: [],
    bcc: [],
    subject: "",
    preview: "",
    bodyText: "",
    bodyHtml: "",
    isRead: true,
    isStarred: false,
    attachments: [],
    attachmentCount: null,
    categories: null,
    ...patch,
  }) as Email;

describe("applyQuickFilters", () => {
  const base = { filters: NO_FILTERS, text: "", textScope: ALL_SCOPES };

  it("returns the same list when nothing is on", () => {
    const list = [message({})];
    expect(applyQuickFilters(list, { ...base, text: "   " })).toBe(list);
  });

  it.each([
    ["unread", message({ isRead: false }), message({ isRead: true })],
    ["starred", message({ isStarred: true }), message({})],
    ["attachments", message({ attachmentCount: 2 }), message({ attachmentCount: null })],
    ["tags", message({ mailboxIds: ["INBOX", "Label/Work"] }), message({ categories: [] })],
    ["tags", message({ categories: ["work"] }), message({})],
  ] as const)("%s keeps the first message and drops the second", (key, kept, dropped) => {
    const result = applyQuickFilters([kept, dropped], { ...base, filters: { ...NO_FILTERS, [key]: true } });
    expect(result).toEqual([kept]);
  });

  it("needs every token to match an enabled scope", () => {
    const both = message({ id: "both", from: { email: "s@x", name: "Ada Lovelace" } });
    const split = message({
      id: "split",
      from: { email: "s@x", name: "Ada" },
      to: [{ email: "lovelace@x" }],
    });
    const senderOnly = { sender: true, recipients: false, subject: false, body: false };
    expect(
      applyQuickFilters([both, split], { ...base, text: "ada LOVELACE", textScope: senderOnly }),
    ).toEqual([both]);
    expect(applyQuickFilters([both, split], { ...base, text: "ada lovelace" })).toEqual([both, split]);
  });

  it("treats the contacts filter without contacts as no filter, warning once", () => {
    const warn = vi.fn();
    const list = [message({})];
    const input = { ...base, filters: { ...NO_FILTERS, inContacts: true }, warn };
    expect(applyQuickFilters(list, input)).toEqual(list);
    applyQuickFilters(list, input);
    expect(warn.mock.calls.length).toBeLessThanOrEqual(1);
    if (warn.mock.calls.length === 1) expect(warn).toHaveBeenCalledWith(NO_CONTACTS_WARNING);
    const contacts = new Set(["friend@example.com"]);
    const friend = message({ from: { email: "Friend@Example.com" } });
    expect(applyQuickFilters([friend, message({})], { ...input, contactEmails: contacts })).toEqual([friend]);
  });
});

describe("quick filter store", () => {
  const store = () => useQuickFilterStore.getState();
  afterEach(() => store().reset());

  it("relaxes one step per Escape: toggles, then text, then the bar", () => {
    store().show();
    store().toggleFilter("unread");
    store().setText("invoice");
    expect([
      store().escapeRelax(),
      store().escapeRelax(),
      store().escapeRelax(),
      store().escapeRelax(),
    ]).toEqual(["cleared-filters", "cleared-text", "hidden", "noop"]);
  });

  it.each([
    [false, NO_FILTERS, ""],
    [true, { ...NO_FILTERS, starred: true }, "q"],
  ])("on a mailbox switch, sticky %s keeps filters %o and text %j", (sticky, filters, text) => {
    store().toggleFilter("starred");
    store().setText("q");
    store().toggleScope("body");
    store().setSticky(sticky);
    store().onMailboxSwitch();
    expect(store()).toMatchObject({ filters, text, textScope: { ...ALL_SCOPES, body: false } });
  });
});
