import { afterEach, describe, expect, it, vi } from "vitest";

import {
  applySuggestion,
  initialsOf,
  recipientTokenAt,
  registerRecipientSuggestions,
  suggestRecipients,
} from "./recipientAutocomplete";

afterEach(() => registerRecipientSuggestions(null));

describe("recipient autocomplete", () => {
  it.each([
    ["gra", 3, "gra", 0],
    ["ada@x.test, gra", 15, "gra", 12],
    ["ada@x.test,\n\t gr", 16, "gr", 14],
    ["ada@x.test, gr, bob", 14, "gr", 12],
    ["ada@x.test, ", 12, "", 12],
  ])("reads the token of %j at %d as %j", (value, caret, text, start) => {
    expect(recipientTokenAt(value, caret)).toEqual({ start, end: caret, text });
  });

  it.each([
    ["gra", 3, { name: "Grace Hopper", email: "g@x.test" }, '"Grace Hopper" <g@x.test>, '],
    ["ada@x.test, gra", 15, { name: "  ", email: "g@x.test" }, "ada@x.test, g@x.test, "],
    [
      "gr, b@x.test",
      2,
      { name: 'The "Admiral"', email: "g@x.test" },
      '"The \\"Admiral\\"" <g@x.test>, b@x.test',
    ],
  ])("replaces the token of %j with the picked contact", (value, caret, suggestion, expected) => {
    const token = recipientTokenAt(value, caret);
    const picked = applySuggestion(value, token, suggestion);
    expect(picked.value).toBe(expected);
    expect(picked.value.slice(0, picked.caret)).toMatch(/(, |>|test)$/);
  });

  it.each([
    ["Grace Brewster Hopper", "GH"],
    ["ada", "A"],
    ["  ", "?"],
    ["42 ünter", "Ü"],
    ["émile zola", "ÉZ"],
  ])("draws %j as %s", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it("suggests at most eight, and nothing when the lookup is missing or fails", async () => {
    expect(await suggestRecipients("a")).toEqual([]);
    registerRecipientSuggestions((query) =>
      Promise.resolve(Array.from({ length: 12 }, (_, i) => ({ name: `${query}${i}`, email: `${i}@x.test` }))),
    );
    expect(await suggestRecipients("a")).toHaveLength(8);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    registerRecipientSuggestions(() => Promise.reject(new Error("offline")));
    expect(await suggestRecipients("a")).toEqual([]);
    warn.mockRestore();
  });
});
