import { describe, expect, it, vi } from "vitest";

import { buildPaletteEntries } from "./paletteEntries";
import { filterPaletteEntries, paletteScore, wrapHighlight, type PaletteEntry } from "./paletteFilter";

const entry = (label: string, hint?: string): PaletteEntry => ({
  key: label,
  label,
  ...(hint ? { hint } : {}),
  category: "Command",
  invoke: () => undefined,
});

describe("palette scoring", () => {
  it.each([
    ["rep", "Reply", 100],
    ["rep", "Move to last-used folder", 0],
    ["last", "Move to last-used folder", 60],
    ["used", "Move to last-used folder", 60],
    ["nm", "New message", 30],
    ["ne", "New message", 100],
    ["xyz", "Archive", 0],
  ])("%j in %j scores %i", (query, label, score) => {
    expect(paletteScore(query, entry(label))).toBe(score);
  });

  it("falls back to the hint", () => {
    expect(paletteScore("ada", entry("Inbox", "ada@example.org"))).toBe(10);
  });

  it("puts prefixes first, keeps build order among equals and shows at most 50", () => {
    const entries = [entry("Unread: Reply"), entry("Reply"), entry("Quick reply"), entry("Reply to all")];
    expect(filterPaletteEntries(entries, " REP ").map((e) => e.label)).toEqual([
      "Reply",
      "Reply to all",
      "Unread: Reply",
      "Quick reply",
    ]);
    const many = Array.from({ length: 80 }, (_, i) => entry(`Folder ${i}`));
    expect(filterPaletteEntries(many, "")).toHaveLength(50);
    expect(filterPaletteEntries(many, "folder")).toHaveLength(50);
    expect(filterPaletteEntries(many, "zzzz")).toEqual([]);
  });

  it.each([
    [0, 5, -1, 4],
    [4, 5, 1, 0],
    [2, 5, 1, 3],
    [0, 0, 1, 0],
  ])("highlight %i of %i moved %i → %i", (current, length, direction, expected) => {
    expect(wrapHighlight(current, length, direction as 1 | -1)).toBe(expected);
  });
});

describe("palette entries", () => {
  const accounts = [
    { id: "a", mail: true },
    { id: "cal", mail: false },
  ].map(({ id, mail }) => ({
    account: { id, email: `${id}@example.org`, displayName: id === "a" ? "Work" : "" } as never,
    adapter: null,
    syncSkipUntil: null,
    capabilities: { mail, calendar: true, contacts: false },
  }));

  it("lists commands, mail accounts, user folders and compose, in that order", () => {
    const focus = vi.fn();
    const entries = buildPaletteEntries({
      accounts,
      mailboxesByAccount: new Map([
        [
          "a",
          [
            { id: "INBOX", name: "Inbox", role: "inbox" as const },
            { id: "P", name: "Projects", role: null },
          ],
        ],
      ]),
      preset: "corvanta",
      overrides: { "mail.archive": null },
      focus,
      compose: vi.fn(),
      runBinding: vi.fn(),
    });
    const keys = entries.map((e) => e.key);
    expect(keys[0]).toBe("cmd:mail.new");
    expect(keys.slice(-3)).toEqual(["acct:a", "mb:a:P", "verb:compose"]);
    expect(keys).not.toContain("acct:cal");
    expect(entries.find((e) => e.key === "cmd:mail.replyAll")?.keystroke).toBe("Ctrl+Shift+R");
    expect(entries.find((e) => e.key === "verb:compose")).toMatchObject({
      label: "Compose new mail",
      keystroke: "C",
    });
    const archive = entries.find((e) => e.key === "cmd:mail.archive");
    expect(archive?.keystroke).toBeUndefined();
    entries.find((e) => e.key === "acct:a")?.invoke();
    entries.find((e) => e.key === "mb:a:P")?.invoke();
    expect(focus.mock.calls).toEqual([
      ["INBOX", "a"],
      ["P", "a"],
    ]);
  });
});
